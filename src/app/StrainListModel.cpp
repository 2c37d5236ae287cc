#include "StrainListModel.h"

#include "FastaText.h"
#include "HitSet.h"

StrainListModel::StrainListModel(std::shared_ptr<const HitSet> hits, QObject *parent)
    : QAbstractListModel(parent), m_hits(std::move(hits))
{
}

int StrainListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_hits ? 0 : m_hits->strainCount();
}

QVariant StrainListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const std::string_view name = m_hits->name(index.row());
    return fastaText(QByteArrayView(name.data(), qsizetype(name.size())));
}
