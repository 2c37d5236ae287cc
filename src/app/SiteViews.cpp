#include "SiteViews.h"

#include "Analysis.h"
#include "ConservationChartWindow.h"
#include "CountsChartWindow.h"
#include "EnzymeComparisonWindow.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "PeptidesWindow.h"
#include "SitesWindow.h"
#include "StrainsWindow.h"
#include "YearHeatMapWindow.h"

SiteViews::SiteViews(QWidget *owner) : QObject(owner), m_owner(owner) {}

SiteViews::~SiteViews()
{
    for (View &view : m_views)
        delete view.window.data();
}

template <class Window> Window *SiteViews::view(Kind kind) const
{
    return static_cast<Window *>(m_views[kind].window.data());
}

SitesWindow *SiteViews::sites() const
{
    return view<SitesWindow>(Sites);
}

ConservationChartWindow *SiteViews::chart() const
{
    return view<ConservationChartWindow>(Chart);
}

YearHeatMapWindow *SiteViews::years() const
{
    return view<YearHeatMapWindow>(Years);
}

GainLossWindow *SiteViews::gainLoss() const
{
    return view<GainLossWindow>(GainLoss);
}

PeptidesWindow *SiteViews::peptides() const
{
    return view<PeptidesWindow>(Peptides);
}

EnzymeComparisonWindow *SiteViews::enzymeComparison() const
{
    return view<EnzymeComparisonWindow>(Enzymes);
}

StrainsWindow *SiteViews::strains() const
{
    return view<StrainsWindow>(Strains);
}

CountsChartWindow *SiteViews::counts() const
{
    return view<CountsChartWindow>(Counts);
}

void SiteViews::setHits(std::shared_ptr<const HitSet> hits)
{
    if (!m_analysis || m_analysis->hits() != hits)
        m_analysis = hits ? std::make_shared<Analysis>(std::move(hits)) : nullptr;
    give();
}

void SiteViews::setChosenStrain(int strain)
{
    m_chosenStrain = strain;
    give();
}

void SiteViews::setRegions(std::shared_ptr<const RegionList> regions)
{
    m_regions = std::move(regions);
    if (ConservationChartWindow *window = chart())
        window->setRegions(m_regions);
    if (YearHeatMapWindow *window = years())
        window->setRegions(m_regions);
    if (StrainsWindow *window = strains())
        window->setRegions(m_regions);
    if (CountsChartWindow *window = counts())
        window->setRegions(m_regions);
}

void SiteViews::setNoteProvider(std::function<QString(int)> provider)
{
    m_noteOf = std::move(provider);
    if (SitesWindow *window = sites())
        window->setNoteProvider(m_noteOf);
}

void SiteViews::openView(Kind kind, const std::function<SiteView *()> &make)
{
    View &view = m_views[kind];
    if (!view.window) {
        view.window = make();
        view.window->setAttribute(Qt::WA_DeleteOnClose);
        view.given = nullptr;
        view.strain = -1;
    }
    give();
    view.window->show();
    view.window->raise();
    view.window->activateWindow();
}

void SiteViews::openSites()
{
    openView(Sites, [this] {
        auto *window = new SitesWindow(m_owner);
        connect(window, &SitesWindow::strainActivated, this, &SiteViews::strainActivated);
        if (m_noteOf)
            window->setNoteProvider(m_noteOf);
        return window;
    });
}

void SiteViews::openChart()
{
    openView(Chart, [this] {
        auto *window = new ConservationChartWindow(m_owner);
        window->setRegions(m_regions);
        return window;
    });
}

void SiteViews::openYears()
{
    openView(Years, [this] {
        auto *window = new YearHeatMapWindow(m_owner);
        window->setRegions(m_regions);
        return window;
    });
}

void SiteViews::openGainLoss()
{
    openView(GainLoss, [this] {
        auto *window = new GainLossWindow(m_owner);
        connect(window, &GainLossWindow::strainActivated, this,
                [this](int strain) { emit strainActivated(strain, -1); });
        return window;
    });
}

void SiteViews::openPeptides()
{
    openView(Peptides, [this] { return new PeptidesWindow(m_owner); });
}

void SiteViews::openEnzymeComparison()
{
    openView(Enzymes, [this] { return new EnzymeComparisonWindow(m_owner); });
}

void SiteViews::openStrains()
{
    openView(Strains, [this] {
        auto *window = new StrainsWindow(m_owner);
        window->setRegions(m_regions);
        connect(window, &StrainsWindow::strainActivated, this,
                [this](int strain) { emit strainActivated(strain, -1); });
        return window;
    });
}

void SiteViews::openCounts()
{
    openView(Counts, [this] {
        auto *window = new CountsChartWindow(m_owner);
        window->setRegions(m_regions);
        return window;
    });
}

void SiteViews::give()
{
    const HitSet *hits = m_analysis ? m_analysis->hits().get() : nullptr;
    for (int kind = 0; kind < KindCount; ++kind) {
        View &view = m_views[size_t(kind)];
        if (!view.window)
            continue;
        // The gain and loss view takes the chosen item as its reference when the
        // sites are not numbered on one; it may still be one of the previous file's
        // while a new one is shown.
        int strain = -1;
        if (kind == GainLoss && hits && !hits->numberingReference() && m_chosenStrain < hits->strainCount())
            strain = m_chosenStrain;
        if (view.given == m_analysis.get() && view.strain == strain)
            continue;
        view.given = m_analysis.get();
        view.strain = strain;
        if (kind == GainLoss)
            static_cast<GainLossWindow *>(view.window.data())->setAnalysis(m_analysis, strain);
        else
            view.window->setAnalysis(m_analysis);
    }
}
