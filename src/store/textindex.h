#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Dense numbers for the texts of a field, in order of first appearance. Buckets
// mostly share the storage of their texts (one project or session string per
// transcript), so a small cache keyed by the storage address answers most lookups
// before the text is hashed. Texts are not modified while an index is in use.
template<int CacheBits>
class TextIndex
{
public:
    qsizetype indexOf(const QString &text)
    {
        // Fibonacci hashing spreads neighbouring heap addresses over the slots.
        const auto address = quint64(quintptr(text.constData()));
        Slot &slot = m_cache[(address * 0x9E3779B97F4A7C15ULL) >> (64 - CacheBits)];
        if (slot.data == text.constData() && slot.size == text.size())
            return m_last = slot.index;
        // Neighbouring buckets mostly carry the same text even when they do not
        // share its storage: comparing with the last one is cheaper than hashing.
        if (m_last >= 0 && text == m_texts.at(m_last))
            return m_last;
        auto found = m_index.constFind(text);
        if (found == m_index.cend()) {
            found = m_index.insert(text, m_texts.size());
            m_texts.append(text);
        }
        slot = Slot{text.constData(), text.size(), found.value()};
        return m_last = found.value();
    }

    const QStringList &texts() const { return m_texts; }

private:
    struct Slot
    {
        const QChar *data = nullptr;
        qsizetype size = -1;
        qsizetype index = -1;
    };
    std::vector<Slot> m_cache = std::vector<Slot>(std::size_t(1) << CacheBits);
    QHash<QString, qsizetype> m_index;
    QStringList m_texts;
    qsizetype m_last = -1;
};
