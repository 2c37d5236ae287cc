/*
 * Sets up the numbering of sites for a reading and applies it to each record. setUp() picks
 * positions, alignment columns or a reference. With a reference, it strips the reference's gaps,
 * keeps its sequons as reference sites, and then prepares either a site for each column (aligned
 * input) or alignment letters (pairwise). Records then go through columnSites() or sequenceOf().
 * In the pairwise case, distinct sequences wait in m_pending until alignPending() aligns them in
 * parallel and packs their sites into m_sites; only then may sequonSites(), firstSite() and
 * lastSite() be called for them.
 */
#include "SiteMapper.h"

#include "FastaText.h"
#include "Gaps.h"
#include "ParallelWork.h"
#include "ReferenceAligner.h"
#include "SequonScanner.h"

#include <QHashFunctions>

#include <algorithm>

bool SiteMapper::setUp(const QString &fileName, const NumberingRequest &request, QString *error)
{
    if (request.isPlain()) {
        m_numbering = SiteNumbering::positions();
        return true;
    }
    // The start is checked only when something other than plain positions is asked for; a plain
    // request never looks at it.
    if (request.numberingStart < 1) {
        *error = QStringLiteral("The numbering start must be 1 or more.");
        return false;
    }
    if (request.reference.isEmpty()) {
        m_numbering = SiteNumbering::columns();
        return true;
    }
    ReferenceSequence reference;
    if (!findReference(fileName, request.reference, &reference, error))
        return false;
    QString residues;
    ::removeGaps(QStringView(reference.text), &residues, &m_columns);
    // A reference of gaps alone stops here, before lastSite below would be taken from residue -1.
    if (residues.isEmpty()) {
        *error = QStringLiteral("The reference %1 holds no residues.").arg(reference.name);
        return false;
    }
    m_referenceResidues = residues.size();
    m_numbering =
        SiteNumbering::onReference(reference.name, request.numberingStart, request.aligned, reference.inFile);
    // Residue i of the reference is site (i + 1) << insertionBits on itself.
    SequonScan scan;
    SequonScanner().scan(QStringView(residues), &scan);
    m_referenceSites.name = reference.name;
    for (int position : scan.sequons)
        m_referenceSites.sequons.push_back(SiteNumbering::referenceSite(position, 0));
    m_referenceSites.firstSite = SiteNumbering::referenceSite(0, 0);
    m_referenceSites.lastSite = SiteNumbering::referenceSite(int(residues.size()) - 1, 0);
    if (request.aligned) {
        m_alignedLength = reference.text.size();
        // m_alignedLength is set here from the reference's gapped length, so columnSites() checks
        // even the first record against it.
        m_columnSites = referenceColumnSites(reference.text);
        return true;
    }
    m_pairwise = true;
    // The reference's letters are kept once; alignPending() builds each chunk's aligner from them.
    ReferenceAligner::alignmentLetters(QStringView(residues), &m_referenceLetters);
    return true;
}

bool SiteMapper::startWithinReference(QString *error) const
{
    // Position and column numbering have no reference to overrun. Example: a 300-residue reference
    // passes starts 1 to 300 and fails at 301.
    if (m_numbering.mode() != SiteNumbering::Mode::Reference ||
        m_numbering.numberingStart() <= m_referenceResidues)
        return true;
    *error = QStringLiteral("The numbering start %1 lies past the end of the reference %2, which has %3 "
                            "residues.")
                 .arg(QString::number(m_numbering.numberingStart()), m_referenceSites.name,
                      QString::number(m_referenceResidues));
    return false;
}

QString SiteMapper::notAlignedMessage() const
{
    return QStringLiteral("The sequences are not aligned (lengths differ): align them first, or number the "
                          "sites on a reference");
}

qsizetype SiteMapper::removeGaps(QByteArrayView gapped, bool ascii, QByteArray *residuesUtf8,
                                 std::vector<int> *columns)
{
    if (ascii) {
        ::removeGaps(gapped, residuesUtf8, columns);
        return gapped.size();
    }
    // Non-ASCII text is decoded so that gaps are removed per character. The length returned then
    // counts characters, not bytes, so records compare by letters. m_decoded and m_residueText are
    // reused from record to record.
    m_decoded = fastaText(gapped);
    ::removeGaps(QStringView(m_decoded), &m_residueText, columns);
    *residuesUtf8 = m_residueText.toUtf8();
    return m_decoded.size();
}

bool SiteMapper::columnSites(QByteArrayView gapped, bool ascii, QByteArray *residuesUtf8,
                             std::vector<int> *sites)
{
    const qsizetype length = removeGaps(gapped, ascii, residuesUtf8, sites);
    // Without a reference row, the first record read sets the alignment's length, and every later
    // record must match it.
    if (m_alignedLength < 0)
        m_alignedLength = length;
    if (length != m_alignedLength)
        return false;
    if (!m_columnSites.empty()) {
        // Each column is replaced by the reference row's site for that column; with no reference
        // row, the column stays the site.
        for (int &site : *sites)
            site = m_columnSites[size_t(site)];
    }
    return true;
}

int SiteMapper::sequenceOf(QByteArrayView residuesUtf8, bool ascii, const std::vector<int> &sequons)
{
    // Sequences are told apart by their residues as written, not by their letters
    // for the matrix: two that differ only in case have different sequons.
    // Two independent 64-bit hashes and the length stand for the residues: equal
    // keys of different sequences are beyond any file's odds.
    const SequenceKey key{quint64(qHash(residuesUtf8, size_t(0x9e3779b97f4a7c15ull))),
                          quint64(std::hash<std::string_view>()(
                              std::string_view(residuesUtf8.data(), size_t(residuesUtf8.size())))),
                          residuesUtf8.size()};
    // A new sequence gets the next number, which equals m_aligned's size, so sequence numbers
    // index m_aligned directly.
    const auto [place, added] = m_sequences.emplace(key, int(m_aligned.size()));
    if (added) {
        if (ascii) {
            ReferenceAligner::alignmentLetters(residuesUtf8, &m_letters);
        } else {
            m_residueText = fastaText(residuesUtf8);
            ReferenceAligner::alignmentLetters(QStringView(m_residueText), &m_letters);
        }
        m_aligned.emplace_back();
        // The Pending entry takes its own QByteArray of the letters, while m_letters is
        // overwritten for the next new sequence.
        m_pending.push_back(Pending{place->second, m_letters, sequons});
    }
    return place->second;
}

bool SiteMapper::alignPending(WorkControl *control)
{
    if (m_pending.empty())
        return true;
    std::vector<std::vector<int>> found(m_pending.size());
    std::vector<char> poor(m_pending.size());
    // A chunk's aligner prepares the reference once for its sequences, which costs
    // about a tenth of an alignment; every core still gets a few chunks, and a stop
    // waits for one chunk of some tens of alignments at the most.
    const qsizetype pending = qsizetype(m_pending.size());
    // Example: 10000 pending on 8 cores gives 10000 / 32 = 312, clamped to 64; 20 pending gives 0,
    // raised to 1.
    const qsizetype chunk = std::clamp<qsizetype>(pending / (4 * workCores()), 1, 64);
    const bool done =
        parallelFor(pending, chunk, control, [this, &found, &poor](qsizetype begin, qsizetype end) {
            const ReferenceAligner aligner(m_referenceLetters);
            std::vector<int> sites;
            for (size_t i = size_t(begin); i < size_t(end); ++i) {
                const Pending &pending = m_pending[i];
                const int identical = aligner.align(pending.letters, &sites);
                poor[i] = ReferenceAligner::alignsPoorly(pending.letters.size(), identical);
                std::vector<int> &kept = found[i];
                kept.reserve(pending.sequons.size() + 2);
                for (int position : pending.sequons)
                    kept.push_back(sites[size_t(position)]);
                // The first and last residue's sites ride at the end of the same vector and are
                // popped off below. A sequence that leaves sites empty gets first 1 and last 0.
                kept.push_back(sites.empty() ? 1 : sites.front());
                kept.push_back(sites.empty() ? 0 : sites.back());
            }
        });
    // On a stop nothing is copied and m_pending is kept, so a later call aligns all of them again.
    if (!done)
        return false;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Aligned &aligned = m_aligned[size_t(m_pending[i].sequence)];
        std::vector<int> &kept = found[i];
        aligned.last = kept.back();
        kept.pop_back();
        aligned.first = kept.back();
        kept.pop_back();
        aligned.poor = poor[i] != 0;
        // Each sequence's sites are appended to the shared m_sites, and at marks where they begin.
        // The pointer that sequonSites() returns lasts only until m_sites grows again.
        aligned.at = m_sites.size();
        m_sites.insert(m_sites.end(), kept.begin(), kept.end());
    }
    m_pending.clear();
    return true;
}
