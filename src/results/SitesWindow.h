#pragma once

#include <QWidget>

#include <memory>

class HitSet;

// The per-site view a researcher starts from: one row per site where any strain has
// a sequon, with its counts, the peptides at the selected site and their strains.
class SitesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SitesWindow(QWidget *parent = nullptr);
    ~SitesWindow() override;

    // Shows the sites of a hit set that keeps sites (HitSet::keepsSites()),
    // aggregated off the GUI thread; null empties the window.
    void setHits(std::shared_ptr<const HitSet> hits);

signals:
    // The user double-clicked a strain: its index in the file, and the site chosen.
    void strainActivated(int strain, int site);
};
