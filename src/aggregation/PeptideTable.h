#pragma once

#include "PeptideMass.h"
#include "SiteTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QIODevice;
class WorkControl;

// The peptides an enzyme gives the sites, across strains: one row per site, missed
// cleavages and peptide, ordered so, with how many strains give it and its masses.
// Drawn from a hit set read with a peptide request (HitSet::peptideRequest()).
class PeptideTable
{
public:
    struct Row
    {
        int siteRow;         // in sites()
        int missed;          // missed cleavages
        const char *letters; // in hits().peptideTally()
        int length;
        int sequons; // sequons with their N inside, in the first strain that gives it
        int strains; // strains that give it at the site
        qint64 mass; // monoisotopic, in micro-daltons; noMass when a letter has none
    };
    static constexpr qint64 noMass = -1;

    // Aggregates; nullopt when control asked to stop first. carbamidomethylC: each C
    // carries +57.021464.
    static std::optional<PeptideTable> aggregate(std::shared_ptr<const SiteTable> sites,
                                                 bool carbamidomethylC = true,
                                                 WorkControl *control = nullptr);

    const SiteTable &sites() const { return *m_sites; }
    std::shared_ptr<const SiteTable> siteTable() const { return m_sites; }
    const HitSet &hits() const { return m_sites->hits(); }
    int rowCount() const { return m_rowCount; }
    const Row &row(int index) const { return m_rows[size_t(index)]; }

    QString label(int row) const { return m_sites->label(m_rows[size_t(row)].siteRow); }
    QString enzymeName() const;
    QByteArrayView peptide(int row) const;
    int length(int row) const { return int(peptide(row).size()); }
    // strains / covering strains of the site x 100.
    double percentCovered(int row) const;
    bool hasMass(int row) const;
    // (mass + z x proton) / z; only for a row with a mass.
    PeptideMass::Mz mz(int row, int charge) const;
    // 5 to 40 residues with a defined mass.
    bool detectable(int row) const;

    // The tab-separated table: a header line, then one line per row.
    QByteArray text() const { return textOf(false); }
    bool write(QIODevice &out) const { return writeTo(out, false); }
    // The same for the rows given (places in the table), in their order.
    bool write(QIODevice &out, const std::vector<int> &rows) const { return writeTo(out, false, &rows); }
    // The glycopeptides: each row's peptide with each glycan form on its N, at
    // charges 2 to 4: site, peptide, form, charge, mz.
    QByteArray glycopeptideText() const { return textOf(true); }
    bool writeGlycopeptides(QIODevice &out) const { return writeTo(out, true); }
    bool writeGlycopeptides(QIODevice &out, const std::vector<int> &rows) const
    {
        return writeTo(out, true, &rows);
    }

    static const char header[];
    static const char glycopeptideHeader[];

private:
    explicit PeptideTable(std::shared_ptr<const SiteTable> sites) : m_sites(std::move(sites)) {}
    // Hands the text of the table or of the glycopeptides to flush(const char *,
    // qsizetype) a part at a time; false when it failed.
    // order: the rows to write; null for all in the table's order.
    template <class Flush>
    bool writeRows(Flush flush, bool glycopeptides, const std::vector<int> *order = nullptr) const;
    QByteArray textOf(bool glycopeptides) const;
    bool writeTo(QIODevice &out, bool glycopeptides, const std::vector<int> *order = nullptr) const;

    std::shared_ptr<const SiteTable> m_sites;
    // Left unset when made, as every row is written once by the thread that makes
    // its site's rows; shared by copies, as nothing changes them after.
    std::shared_ptr<Row[]> m_rows;
    int m_rowCount = 0;
};
