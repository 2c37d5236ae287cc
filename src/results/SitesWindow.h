#pragma once

#include "ProductJob.h"
#include "SiteTable.h"
#include "SiteView.h"

#include <functional>
#include <memory>
#include <vector>

class HitSet;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class SiteFilterModel;
struct SiteListing;
class SiteTableModel;

// The per-site view a researcher starts from: one row per site where any strain has
// a sequon, with its counts, the peptides at the selected site and their strains.
// setHits() shows the sites of a hit set that keeps sites (HitSet::keepsSites()).
class SitesWindow : public SiteView
{
    Q_OBJECT

public:
    explicit SitesWindow(QWidget *parent = nullptr);

    // Where the strain list finds a strain's note; without one it lists names alone.
    void setNoteProvider(std::function<QString(int strain)> provider);

    // The count under way, if any (it deletes itself when it ends).
    SiteJob *countingJob() const;
    // The rows before filtering and sorting.
    SiteTableModel *siteModel() const { return m_model; }

    // The strains listed under one peptide; a last line says how many more it has.
    static constexpr int strainsListed = 1000;

signals:
    // The user double-clicked a strain: its index in the file, and the site chosen.
    void strainActivated(int strain, int site);

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;
    // Lists the peptides of the selected site, unless they are listed already.
    void followSelection();
    void listPeptides(int row);
    void listStrains(QTreeWidgetItem *peptideItem);
    // Writes every site's colour for a structure viewer to a file the user chooses.
    void exportForStructure();

    std::function<QString(int)> m_noteOf;

    SiteTableModel *m_model;
    SiteFilterModel *m_filter;
    QLineEdit *m_filterEdit;
    QDoubleSpinBox *m_minimumPercent;
    QLabel *m_peptideHeading;
    QTreeWidget *m_peptideTree;

    // The site whose peptides are listed, and from which listing.
    const SiteListing *m_listedFrom = nullptr;
    int m_listedSite = 0;
    std::vector<SiteTable::PeptideStrains> m_peptides;
};
