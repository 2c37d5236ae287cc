#pragma once

#include "BestEnzymes.h"
#include "ReportOutputs.h"

#include <QString>
#include <QStringList>

#include <array>

// What one run of the batch command is asked to do. Each output is a path; "-"
// means standard output, an empty path that the output is not wanted.
struct ReportOptions
{
    QString inputFile;
    std::array<QString, outputCount> paths;

    QString regionsPath;      // --regions: named stretches of sites
    QString structureMapPath; // --structure-map: the chain and residue of each site
    double sequonsIn = BestEnzymes::defaultMinimumPercent;   // --sequons-in: the sites --best-enzymes keeps
    double reachedIn = BestEnzymes::defaultShare;            // --reached-in: what reaching a site takes
    QString enzyme = QStringLiteral("trypsin-as-specified"); // --enzyme
    int missed = 0;                                          // --missed
    bool carbamidomethyl = true;                             // off with --no-carbamidomethyl
    bool aligned = false;                                    // --aligned: the file is a multiple alignment
    QString reference;                                       // --reference: an item's name or a FASTA file
    int numberingStart = 1;                                  // --numbering-start
    double holePercent = 90;                                 // --hole-percent: conserved sites for holes

    const QString &path(Output output) const { return paths[size_t(output)]; }
    QString &path(Output output) { return paths[size_t(output)]; }
    bool wants(Output output) const { return !path(output).isEmpty(); }
    // Whether an output asked for is written from that product.
    bool wants(Product product) const;
    bool hasOutput() const;

    // What the reading keeps for the outputs asked for: every strain's sites, its
    // hits, the peptides of --enzyme, every enzyme's peptides.
    bool keepsSites() const;
    bool keepsHits() const;
    bool wantsPeptides() const { return wants(Product::PeptideTable); }
    bool wantsEnzymeComparison() const { return wants(Product::EnzymeComparison); }
};

enum class ParseOutcome { Run, Help, Version, Error };

// Parses the command line (arguments()[0] is the program). On Error, *error says why.
ParseOutcome parseReportArguments(const QStringList &arguments, ReportOptions *options, QString *error);

// The line that --version prints: the command's name and the project's version.
QString reportVersion();
