#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class ConservationChartWindow;
class CountsChartWindow;
class EnzymeComparisonWindow;
class GainLossWindow;
class Analysis;
class HitSet;
class PeptidesWindow;
class RegionList;
class SiteView;
class SitesWindow;
class StrainsWindow;
class YearHeatMapWindow;

// The views of the open file's sites, each a window of its own that opens on
// demand: the site table, the conservation chart, the sites over time, the gain
// and loss against a reference, the peptides, the comparison of enzymes, the
// strains' profiles and their sequons over time. Every open view shows the same
// hit set, counted anew (off the GUI thread) only when it changes.
class SiteViews : public QObject
{
    Q_OBJECT

public:
    // The views are top-level windows parented to owner.
    explicit SiteViews(QWidget *owner);
    ~SiteViews() override;

    // What the views show: the file's hit set, or null while a file is read.
    void setHits(std::shared_ptr<const HitSet> hits);
    // The item the main window shows: the reference of the gain and loss view unless
    // the sites are numbered on a reference.
    void setChosenStrain(int strain);
    // The regions the views draw their sites in (the conservation chart's bands, the
    // heat map's brackets) or count sequons in (the strains, the sequons over time);
    // null for none. A view that shows regions takes them from
    // regions() when it opens and again whenever they change.
    void setRegions(std::shared_ptr<const RegionList> regions);
    std::shared_ptr<const RegionList> regions() const { return m_regions; }
    // Where the site table finds a strain's note.
    void setNoteProvider(std::function<QString(int strain)> provider);

    void openSites();
    void openChart();
    void openYears();
    void openGainLoss();
    void openPeptides();
    void openEnzymeComparison();
    void openStrains();
    void openCounts();

    // The open views, or null.
    SitesWindow *sites() const;
    ConservationChartWindow *chart() const;
    YearHeatMapWindow *years() const;
    GainLossWindow *gainLoss() const;
    PeptidesWindow *peptides() const;
    EnzymeComparisonWindow *enzymeComparison() const;
    StrainsWindow *strains() const;
    CountsChartWindow *counts() const;

signals:
    // The user asked to see a strain in the main window, at a site (-1: none).
    void strainActivated(int strain, int site);

private:
    // The views, in the order they are given a new hit set.
    enum Kind { Peptides, Enzymes, Sites, Chart, Years, GainLoss, Strains, Counts, KindCount };
    struct View
    {
        QPointer<SiteView> window;
        // What the view was last given: none is counted twice for the same.
        const Analysis *given = nullptr;
        int strain = -1;
    };

    template <class Window> Window *view(Kind kind) const;
    // Shows the view, made by make() (which also connects it) when not open.
    void openView(Kind kind, const std::function<SiteView *()> &make);
    void give();

    QWidget *m_owner;
    // The products of the hit set shown, shared by every view.
    std::shared_ptr<Analysis> m_analysis;
    std::shared_ptr<const RegionList> m_regions;
    int m_chosenStrain = -1;
    std::function<QString(int)> m_noteOf;
    std::array<View, KindCount> m_views;
};
