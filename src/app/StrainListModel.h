#pragma once

#include <QAbstractListModel>

#include <memory>

class HitSet;

// The names of a file's items for the item chooser, made into text only for the
// rows on show: a file of a million strains fills the chooser at once.
class StrainListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit StrainListModel(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const HitSet> m_hits;
};
