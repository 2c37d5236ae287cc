#include "SiteViews.h"

#include "ConservationChartWindow.h"
#include "EnzymeComparisonWindow.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "PeptidesWindow.h"
#include "SitesWindow.h"
#include "YearHeatMapWindow.h"

SiteViews::SiteViews(QWidget *owner) : QObject(owner), m_owner(owner) {}

SiteViews::~SiteViews()
{
    delete m_sites.data();
    delete m_chart.data();
    delete m_years.data();
    delete m_gainLoss.data();
    delete m_peptides.data();
    delete m_enzymes.data();
}

SitesWindow *SiteViews::sites() const
{
    return m_sites;
}

ConservationChartWindow *SiteViews::chart() const
{
    return m_chart;
}

YearHeatMapWindow *SiteViews::years() const
{
    return m_years;
}

GainLossWindow *SiteViews::gainLoss() const
{
    return m_gainLoss;
}

PeptidesWindow *SiteViews::peptides() const
{
    return m_peptides;
}

EnzymeComparisonWindow *SiteViews::enzymeComparison() const
{
    return m_enzymes;
}

void SiteViews::setHits(std::shared_ptr<const HitSet> hits)
{
    m_hits = std::move(hits);
    give();
}

void SiteViews::setChosenStrain(int strain)
{
    m_chosenStrain = strain;
    give();
}

void SiteViews::setNoteProvider(std::function<QString(int)> provider)
{
    m_noteOf = std::move(provider);
    if (m_sites)
        m_sites->setNoteProvider(m_noteOf);
}

template <class View> View *SiteViews::open(QPointer<View> &view)
{
    if (!view) {
        view = new View(m_owner);
        view->setAttribute(Qt::WA_DeleteOnClose);
    }
    return view;
}

template <class View> void SiteViews::showView(QPointer<View> &view, const HitSet *&given)
{
    if (!view) {
        open(view);
        given = nullptr;
    }
    give();
    view->show();
    view->raise();
    view->activateWindow();
}

void SiteViews::openSites()
{
    if (!m_sites) {
        open(m_sites);
        m_sitesGiven = nullptr;
        connect(m_sites, &SitesWindow::strainActivated, this, &SiteViews::strainActivated);
        if (m_noteOf)
            m_sites->setNoteProvider(m_noteOf);
    }
    give();
    m_sites->show();
    m_sites->raise();
    m_sites->activateWindow();
}

void SiteViews::openChart()
{
    showView(m_chart, m_chartGiven);
}

void SiteViews::openYears()
{
    showView(m_years, m_yearsGiven);
}

void SiteViews::openGainLoss()
{
    if (!m_gainLoss) {
        open(m_gainLoss);
        m_gainLossGiven = nullptr;
        m_gainLossStrain = -1;
        connect(m_gainLoss, &GainLossWindow::strainActivated, this,
                [this](int strain) { emit strainActivated(strain, -1); });
    }
    give();
    m_gainLoss->show();
    m_gainLoss->raise();
    m_gainLoss->activateWindow();
}

void SiteViews::openPeptides()
{
    showView(m_peptides, m_peptidesGiven);
}

void SiteViews::openEnzymeComparison()
{
    showView(m_enzymes, m_enzymesGiven);
}

void SiteViews::give()
{
    const HitSet *hits = m_hits.get();
    if (m_peptides && m_peptidesGiven != hits) {
        m_peptidesGiven = hits;
        m_peptides->setHits(m_hits);
    }
    if (m_enzymes && m_enzymesGiven != hits) {
        m_enzymesGiven = hits;
        m_enzymes->setHits(m_hits);
    }
    if (m_sites && m_sitesGiven != hits) {
        m_sitesGiven = hits;
        m_sites->setHits(m_hits);
    }
    if (m_chart && m_chartGiven != hits) {
        m_chartGiven = hits;
        m_chart->setHits(m_hits);
    }
    if (m_years && m_yearsGiven != hits) {
        m_yearsGiven = hits;
        m_years->setHits(m_hits);
    }
    if (!m_gainLoss)
        return;
    // The chosen item matters only when the sites are not numbered on a reference;
    // it may still be one of the previous file's while a new one is shown.
    int strain = -1;
    if (hits && !hits->numberingReference() && m_chosenStrain < hits->strainCount())
        strain = m_chosenStrain;
    if (m_gainLossGiven != hits || m_gainLossStrain != strain) {
        m_gainLossGiven = hits;
        m_gainLossStrain = strain;
        m_gainLoss->setHits(m_hits, strain);
    }
}
