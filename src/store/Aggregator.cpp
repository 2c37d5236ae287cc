#include "Aggregator.h"

#include <algorithm>
#include <functional>

namespace {

unsigned long long pairKey(int high, int low)
{
    return (static_cast<unsigned long long>(static_cast<unsigned>(high)) << 32) | static_cast<unsigned>(low);
}

} // namespace

int Aggregator::Interner::idOf(QByteArrayView text)
{
    const std::string_view view(text.data(), size_t(text.size()));
    // Rows of one item follow each other: most names equal the one before.
    if (m_last >= 0 && m_texts[size_t(m_last)] == view)
        return m_last;
    const auto found = m_ids.find(view);
    if (found != m_ids.end())
        return m_last = found->second;
    const int id = int(m_texts.size());
    m_texts.emplace_back(view);
    m_ids.emplace(std::string_view(m_texts.back()), id);
    return m_last = id;
}

const QString &Aggregator::Interner::text(int id)
{
    if (m_converted.size() < m_texts.size())
        m_converted.resize(m_texts.size());
    QString &converted = m_converted[size_t(id)];
    if (converted.isNull()) {
        const std::string &bytes = m_texts[size_t(id)];
        converted = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    return converted;
}

size_t Aggregator::GroupKeyHash::operator()(const GroupKey &key) const
{
    const std::hash<unsigned long long> hash;
    return hash(pairKey(key.tagPos, key.truncation)) ^ (hash(pairKey(key.prefixPos, key.suffixPos)) * 31);
}

Aggregator::Aggregator(int mode) : m_mode(mode) {}

int Aggregator::listFor(unsigned long long key)
{
    const auto [found, added] = m_listIndex.emplace(key, int(m_lists.size()));
    if (added)
        m_lists.emplace_back();
    return found->second;
}

void Aggregator::addToList(int list, int entry)
{
    if (m_listed.insert(pairKey(list, entry)).second)
        m_lists[size_t(list)].entries.push_back(entry);
}

void Aggregator::addHit(QByteArrayView upperItemName, int prefixPos, int suffixPos, int tagPos,
                        QByteArrayView truncation)
{
    const int truncationId = m_truncations.idOf(truncation);
    // The summary groups by site alone.
    const GroupKey key =
        m_mode == 1 ? GroupKey{tagPos, prefixPos, suffixPos, truncationId} : GroupKey{tagPos, 0, 0, 0};
    const auto [found, added] = m_groupIndex.emplace(key, int(m_groups.size()));
    if (added) {
        // Detail rows list the names of every row with their truncation and site,
        // across groups; a summary row lists its own truncations.
        const int list = m_mode == 1 ? listFor(pairKey(tagPos, truncationId)) : int(m_lists.size());
        if (m_mode != 1)
            m_lists.emplace_back();
        m_groups.push_back(Group{key, 0, list});
    }
    Group &group = m_groups[size_t(found->second)];
    ++group.nums;
    addToList(group.list, m_mode == 1 ? m_names.idOf(upperItemName) : truncationId);
}

void Aggregator::finish()
{
    std::sort(m_groups.begin(), m_groups.end(), [this](const Group &a, const Group &b) {
        if (a.key.tagPos != b.key.tagPos)
            return a.key.tagPos < b.key.tagPos;
        if (a.key.prefixPos != b.key.prefixPos)
            return a.key.prefixPos < b.key.prefixPos;
        if (a.key.suffixPos != b.key.suffixPos)
            return a.key.suffixPos < b.key.suffixPos;
        // Byte order, as the database compares texts.
        return m_truncations.bytes(a.key.truncation) < m_truncations.bytes(b.key.truncation);
    });
    m_groupIndex = {};
    m_listIndex = {};
    m_listed = {};
}

QString Aggregator::percentText(int nums, int itemCount)
{
    const double percent = double(nums) / double(itemCount) * 100;
    return QStringLiteral("%1(%2)").arg(percent, 0, 'g').arg(nums);
}

QString Aggregator::markedTruncation(const QString &truncation)
{
    QString marked = truncation;
    marked.insert(0, QLatin1Char('('));
    marked.insert(2, QLatin1Char(')'));
    marked.insert(marked.size() - 1, QLatin1Char('('));
    marked.append(QLatin1Char(')'));
    return marked;
}

const QString &Aggregator::listText(int list)
{
    List &entries = m_lists[size_t(list)];
    if (!entries.built) {
        Interner &texts = m_mode == 1 ? m_names : m_truncations;
        qsizetype length = 0;
        for (int entry : entries.entries)
            length += texts.text(entry).size() + 1;
        entries.text.reserve(length);
        for (int entry : entries.entries) {
            entries.text += texts.text(entry);
            entries.text += QLatin1Char('\n');
        }
        entries.built = true;
    }
    return entries.text;
}

QStringList Aggregator::row(int index, int itemCount)
{
    const Group &group = m_groups[size_t(index)];
    const QString number = QString::number(index + 1);
    const QString site = QString::number(group.key.tagPos + 1);
    const QString percent = percentText(group.nums, itemCount);
    if (m_mode != 1)
        return {number, site, percent, listText(group.list)};
    const QString residues = QString::number(group.key.prefixPos + 1) + QLatin1Char('-') +
                             QString::number(group.key.suffixPos + 1);
    return {number,
            site,
            residues,
            percent,
            markedTruncation(m_truncations.text(group.key.truncation)),
            listText(group.list)};
}
