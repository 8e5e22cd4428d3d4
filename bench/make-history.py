#!/usr/bin/env python3
"""Writes a synthetic home folder of agent transcripts for the index benchmark.

Claude Code sessions (prompts, assistant replies with usage, repeated growing
snapshot lines of one response, tool calls, tool results of all sizes, some
beyond 256 KiB, subagent files) and Codex sessions (session lines, turn
contexts, tool calls and their outputs, running token totals with rate limits).

Usage: bench/make-history.py HOME [--megabytes 1024] [--files 2000] [--seed 1]
"""
import argparse
import base64
import datetime
import json
import os
import random
import uuid

WORDS = ("the of and to in is that it for on was with as be at by this have from or one had not but what all were "
         "when we there can an your which their said if do will each about how up out them then she many some so "
         "these would other into has more two time like see him make could no than first been its who now people "
         "function return const value error file test build index cache import class struct void null true false "
         "refactor the parser so that it reads lines once and keeps the offset in the cache").split()


def text_pool(rng, size):
    parts, total = [], 0
    while total < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 16)))
        if rng.random() < 0.3:
            line = "    " + line + " {\"k\": \"v\\n\"} /path/to/file.py:" + str(rng.randint(1, 999))
        parts.append(line)
        total += len(line) + 1
    return "\n".join(parts)


class Writer:
    def __init__(self, rng, pool):
        self.rng, self.pool = rng, pool

    def text(self, size):
        start = self.rng.randint(0, len(self.pool) - size - 1) if size < len(self.pool) else 0
        return self.pool[start:start + size]

    def result_size(self):
        # Mostly small tool results, a long tail of large ones, a few beyond 256 KiB.
        r = self.rng.random()
        if r < 0.7:
            return self.rng.randint(50, 1_500)
        if r < 0.94:
            return self.rng.randint(1_500, 15_000)
        if r < 0.995:
            return self.rng.randint(15_000, 120_000)
        return self.rng.randint(270_000, 900_000)


def iso(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (t.microsecond // 1000)


def claude_session(w, out, target, project_dir, session_id, start, sidechain=False):
    rng = w.rng
    t = start
    parent = None
    base = {"isSidechain": sidechain, "userType": "external", "cwd": project_dir, "sessionId": session_id,
            "version": "1.0.98", "gitBranch": rng.choice(["main", "feature/index", "HEAD"])}
    written = 0
    model = rng.choice(["claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5"])
    cache = rng.randint(5_000, 40_000)

    def emit(record):
        nonlocal written, parent
        line = json.dumps({**base, "parentUuid": parent, **record}, separators=(",", ":")) + "\n"
        parent = record.get("uuid")
        out.write(line)
        written += len(line.encode())

    while written < target:
        t += datetime.timedelta(seconds=rng.randint(5, 400))
        emit({"type": "user", "message": {"role": "user", "content": w.text(rng.randint(20, 600))},
              "uuid": str(uuid.uuid4()), "timestamp": iso(t)})
        for _ in range(rng.randint(1, 8)):
            t += datetime.timedelta(seconds=rng.randint(1, 60))
            msg_id = "msg_01" + uuid.uuid4().hex[:22]
            req_id = "req_011C" + uuid.uuid4().hex[:20]
            cache += rng.randint(100, 3_000)
            usage = {"input_tokens": rng.randint(1, 50), "cache_creation_input_tokens": rng.randint(0, 4_000),
                     "cache_read_input_tokens": cache, "output_tokens": rng.randint(1, 30)}
            tool_id = "toolu_01" + uuid.uuid4().hex[:22]
            blocks = [{"type": "text", "text": w.text(rng.randint(20, 800))}]
            name = rng.choice(["Bash", "Read", "Edit", "Write", "Grep", "TodoWrite"])
            tool_input = {"Bash": {"command": "cd src && " + w.text(40).replace("\n", " "), "description": "Run"},
                          "Read": {"file_path": project_dir + "/src/main.cpp"},
                          "Edit": {"file_path": project_dir + "/src/a.cpp", "old_string": w.text(200),
                                   "new_string": w.text(260)},
                          "Write": {"file_path": project_dir + "/src/b.cpp", "content": w.text(rng.randint(500, 6000))},
                          "Grep": {"pattern": "fn\\s+main", "path": project_dir},
                          "TodoWrite": {"todos": [{"content": w.text(30), "status": "pending"},
                                                  {"content": w.text(30), "status": "completed"}]}}[name]
            # The agent writes growing snapshots of one response under one id.
            for snapshot in range(rng.randint(1, 3)):
                usage = dict(usage, output_tokens=usage["output_tokens"] + rng.randint(0, 400) * snapshot)
                content = [blocks[0]] if snapshot == 0 else [{"type": "tool_use", "id": tool_id, "name": name,
                                                              "input": tool_input}]
                emit({"type": "assistant", "requestId": req_id, "uuid": str(uuid.uuid4()), "timestamp": iso(t),
                      "message": {"id": msg_id, "type": "message", "role": "assistant", "model": model,
                                  "content": content, "stop_reason": None, "usage": usage}})
            t += datetime.timedelta(seconds=rng.randint(1, 30))
            emit({"type": "user", "uuid": str(uuid.uuid4()), "timestamp": iso(t),
                  "message": {"role": "user", "content": [{"type": "tool_result", "tool_use_id": tool_id,
                                                           "content": w.text(w.result_size())}]},
                  "toolUseResult": {"stdout": w.text(rng.randint(10, 400)), "stderr": ""}})
    return t


def codex_session(w, out, target, project_dir, start):
    rng = w.rng
    t = start
    written = 0
    totals = [0, 0, 0]

    def emit(kind, payload):
        nonlocal written
        line = json.dumps({"timestamp": iso(t), "type": kind, "payload": payload}, separators=(",", ":")) + "\n"
        out.write(line)
        written += len(line.encode())

    emit("session_meta", {"id": str(uuid.uuid4()), "timestamp": iso(t), "cwd": project_dir, "originator": "cli",
                          "cli_version": "0.40.0", "git": {"branch": "main", "commit_hash": uuid.uuid4().hex}})
    emit("turn_context", {"cwd": project_dir, "model": rng.choice(["gpt-5-codex", "gpt-5", "o4-mini"]),
                          "approval_policy": "on-request"})
    while written < target:
        t += datetime.timedelta(seconds=rng.randint(5, 300))
        prompt = w.text(rng.randint(20, 500))
        emit("response_item", {"type": "message", "role": "user", "content": [{"type": "input_text",
                                                                             "text": prompt}]})
        emit("event_msg", {"type": "user_message", "message": prompt, "images": []})
        emit("event_msg", {"type": "task_started", "model_context_window": 272000})
        for _ in range(rng.randint(1, 6)):
            t += datetime.timedelta(seconds=rng.randint(1, 40))
            emit("response_item", {"type": "reasoning", "summary": [],
                                   "encrypted_content": base64.b64encode(os.urandom(rng.randint(300, 3000))).decode()})
            call_id = "call_" + uuid.uuid4().hex[:24]
            arguments = json.dumps({"command": ["bash", "-lc", w.text(60).replace("\n", " ")], "workdir": project_dir})
            emit("response_item", {"type": "function_call", "name": "shell", "arguments": arguments,
                                   "call_id": call_id})
            emit("response_item", {"type": "function_call_output", "call_id": call_id,
                                   "output": json.dumps({"output": w.text(w.result_size()),
                                                         "metadata": {"exit_code": 0}})})
            totals = [totals[0] + rng.randint(2_000, 20_000), 0, totals[2] + rng.randint(50, 900)]
            totals[1] = min(totals[0], totals[1] + int(totals[0] * 0.6))
            emit("event_msg", {"type": "token_count", "info": {
                "total_token_usage": {"input_tokens": totals[0], "cached_input_tokens": totals[1],
                                      "output_tokens": totals[2], "reasoning_output_tokens": 0,
                                      "total_tokens": totals[0] + totals[2]},
                "last_token_usage": {}, "model_context_window": 272000},
                "rate_limits": {"primary": {"used_percent": rng.randint(0, 100), "window_minutes": 300,
                                            "resets_at": int(t.timestamp()) + 3600},
                                "secondary": {"used_percent": rng.randint(0, 100), "window_minutes": 10080,
                                              "resets_at": int(t.timestamp()) + 86400}}})
        reply = w.text(rng.randint(50, 1500))
        emit("event_msg", {"type": "agent_message", "message": reply})
        emit("event_msg", {"type": "task_complete", "last_agent_message": reply})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("home")
    parser.add_argument("--megabytes", type=float, default=1024)
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    w = Writer(rng, text_pool(rng, 2_000_000))
    total = int(args.megabytes * 1_000_000)
    weights = [rng.lognormvariate(0, 1.2) for _ in range(args.files)]
    scale = total / sum(weights)
    now = datetime.datetime.now(datetime.timezone.utc)
    projects = ["web", "api", "tarnwick", "infra", "docs", "mobile", "ml", "tools"]
    for i, weight in enumerate(weights):
        target = max(2_000, int(weight * scale))
        project = rng.choice(projects)
        project_dir = "/home/dev/src/" + project
        start = now - datetime.timedelta(days=rng.uniform(1, 300))
        if i % 5 == 4:
            day = start.strftime("%Y/%m/%d")
            path = os.path.join(args.home, ".codex", "sessions", day, "rollout-%s-%s.jsonl" % (
                start.strftime("%Y-%m-%dT%H-%M-%S"), uuid.UUID(int=rng.getrandbits(128))))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                codex_session(w, out, target, project_dir, start)
            continue
        session_id = str(uuid.UUID(int=rng.getrandbits(128)))
        folder = os.path.join(args.home, ".claude", "projects", "-home-dev-src-" + project)
        if i % 7 == 6:
            # A subagent transcript below its session's folder.
            folder = os.path.join(folder, session_id, "subagents")
            name = "agent-%s.jsonl" % uuid.UUID(int=rng.getrandbits(128)).hex[:8]
        else:
            name = session_id + ".jsonl"
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "w") as out:
            claude_session(w, out, target, project_dir, session_id, start, sidechain=i % 7 == 6)


if __name__ == "__main__":
    main()
