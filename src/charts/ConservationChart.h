#pragma once

#include "PictureFile.h"

#include <QSize>
#include <QString>

#include <vector>

class QBarSet;
class QChart;
class SiteTable;

// The conservation chart of a site table: one pair of bars per site, the share of
// all strains with a sequon there and the share of the strains covering the site,
// sites in table order, rare ones left out below a minimum percent of strains.
class ConservationChart
{
public:
    static constexpr double defaultMinimumPercent = 1.0;
    // Peptides a tooltip lists before it counts the rest.
    static constexpr int peptidesListed = 10;

    // The rows whose site has sequons in at least minimumPercent of the strains, in
    // table order. The percent is compared as shown, to one decimal: 29 strains of
    // 100 (28.999999999999996) and 7 of 12 (58.3%) stay at a minimum of 29 and 58.3.
    static std::vector<int> shownRows(const SiteTable &sites, double minimumPercent);

    // A new chart without bars, in the chart's look; the caller owns it.
    static QChart *create();
    // Replaces the chart's bars and axes with those of rows, bar i being rows[i].
    static void setBars(QChart *chart, const SiteTable &sites, const std::vector<int> &rows,
                        double minimumPercent);
    // Removes the chart's bars, axes and title.
    static void clear(QChart *chart);
    // The chart's two sets: the share of all strains, the share of covering strains;
    // null before setBars().
    static QBarSet *strainSet(const QChart *chart);
    static QBarSet *coveringSet(const QChart *chart);

    // "Sequon conservation — " and the numbering.
    static QString title(const SiteTable &sites);
    // The site axis's title: "Site", with the threshold and the number of strains.
    static QString siteAxisTitle(const SiteTable &sites, double minimumPercent);
    // What a bar's tooltip says of a row: its site, both shares with their counts,
    // and its peptides (the first peptidesListed, then how many more).
    static QString toolTip(const SiteTable &sites, int row);
    // A picture size where every bar's label stays readable: 18 pixels a site and
    // 160 for the axis and margins, at least 800 x 500.
    static QSize pictureSize(int bars);
    // How many sites a chart of that width shows readably, at least one.
    static int sitesFitting(int width);
};

// Saves the chart of the sites shown at minimumPercent as a PNG or SVG file, as the
// path's ending says (savePicture()), at pictureSize(). Needs a QApplication, on the
// offscreen platform where there is no display. False, with *error saying why, when
// the file cannot be written.
bool saveConservationChart(const SiteTable &sites, const QString &path, QString *error,
                           double minimumPercent = ConservationChart::defaultMinimumPercent);
// The same picture written to a device (writePicture()), an SVG with the title given.
bool writeConservationChart(QIODevice &out, PictureFormat format, const QString &title,
                            const SiteTable &sites, double minimumPercent, QString *error);
