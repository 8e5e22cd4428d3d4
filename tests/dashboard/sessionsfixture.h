#pragma once

#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"

// A store over a fixture home whose Claude Code transcripts the test writes:
// one file per session, a user prompt (the title) and, with a cost, a reply.
struct SessionsFixture : StoreFixture
{
    std::unique_ptr<AppStore> store;
    RecordingDesktopActions desktop;

    void addClaude(const QString &id, const QString &cwd, double ageSeconds, const QString &title, int replies = 0)
    {
        const QString file = ".claude/projects/-" + QString(cwd).replace('/', '-') + "/" + id + ".jsonl";
        const Date at = now().addSeconds(-ageSeconds);
        appendLine(file, QString(R"({"type":"user","sessionId":"%1","cwd":"%2","timestamp":"%3",)"
                                 R"("message":{"role":"user","content":"%4"}})")
                             .arg(id, cwd, iso(at.addSeconds(-1)), title)
                             .toUtf8());
        for (int i = 0; i < replies; ++i)
            appendLine(file, QString(R"({"type":"assistant","sessionId":"%1","timestamp":"%2","message":{"id":"m-%1-%3",)"
                                     R"("model":"claude-sonnet-4-5","usage":{"input_tokens":1000,"output_tokens":200},)"
                                     R"("content":[{"type":"text","text":"Reply %3"}]}})")
                                 .arg(id, iso(at))
                                 .arg(i)
                                 .toUtf8());
    }

    // Creates the store (once) and applies a forced index refresh.
    void refresh()
    {
        if (!store)
            store = std::make_unique<AppStore>(environment());
        bool done = false;
        store->refreshIndex(true, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    }
};
