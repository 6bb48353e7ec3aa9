// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/HotAnswers.h"

HotAnswers::HotAnswers(Limits limits)
    : m_limits(limits)
{
}

std::optional<HotAnswers::Answer> HotAnswers::find(const QString& artist)
{
    const auto it = m_index.constFind(artist);
    if (it == m_index.constEnd())
        return std::nullopt;
    const auto entry = *it;
    if (entry->fresh.hasExpired()) {
        erase(entry);
        return std::nullopt;
    }
    // splice moves the node to the front without invalidating list iterators, so the iterator
    // stored in m_index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, entry);
    return entry->answer;
}

void HotAnswers::remove(const QString& artist)
{
    if (const auto it = m_index.constFind(artist); it != m_index.constEnd())
        erase(*it);
}

void HotAnswers::insert(const QString& artist, Answer answer, QDeadlineTimer fresh)
{
    // The old entry goes first even if the new answer turns out too large to keep, so a stale
    // answer is never served after a replacement.
    if (const auto it = m_index.constFind(artist); it != m_index.constEnd())
        erase(*it);
    // For example, a 1,000-byte body, a 20-byte source and the 4-character artist "Abba" (8 bytes)
    // give 1,000 + 20 + 8 + 256 = 1,284.
    const qsizetype bytes = answer.body.size() + answer.source.size() + artist.size() * qsizetype(sizeof(QChar))
        + entryOverheadBytes;
    // With the default 64 MB bound, anything over 4 MB is refused.
    if (fresh.hasExpired() || bytes > m_limits.maxBytes / 16 || m_limits.maxEntries <= 0)
        return;
    // Evicts from the back, the least recently asked, until the new entry fits.
    while (!m_entries.empty() && (size() >= m_limits.maxEntries || m_bytes + bytes > m_limits.maxBytes))
        erase(std::prev(m_entries.end()));
    m_entries.push_front(Entry{artist, std::move(answer), fresh, bytes});
    m_index.insert(artist, m_entries.begin());
    m_bytes += bytes;
}

void HotAnswers::clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void HotAnswers::erase(std::list<Entry>::iterator entry)
{
    // The entry's fields are read before erasing it from the list, which destroys it.
    m_bytes -= entry->bytes;
    m_index.remove(entry->artist);
    m_entries.erase(entry);
}
