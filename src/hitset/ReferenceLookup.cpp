/*
 * Turns a numbering request into a SiteNumbering, and finds the reference sequence that a request
 * names. findReference() first scans the input file for an item whose name matches the reference,
 * with or without its leading ">". Only when none matches does it read the first record of a FASTA
 * file at the reference path. Standard input is never scanned, as it could not be read a second
 * time. Both ways fill the same ReferenceSequence, and inFile tells which one found it.
 */
#include "ReferenceLookup.h"

#include "FastaReader.h"
#include "FastaText.h"

#include <QFileInfo>

namespace {

// A record's header for titles: its name, then its note when it has one.
QString headerOf(const FastaRecord &record)
{
    QString header = fastaText(record.name);
    // The note is added only when the record has one, so a bare name gets no trailing space.
    if (record.note != FastaRecord::noNote)
        header += QLatin1Char(' ') + fastaText(record.note);
    return header;
}

} // namespace

SiteNumbering NumberingRequest::numbering() const
{
    if (reference.isEmpty())
        return aligned ? SiteNumbering::columns() : SiteNumbering::positions();
    const QFileInfo file(reference);
    // An existing file is named by its file name alone, without its directory; anything else is
    // named by the text as given, and the last argument marks it as an item of the file.
    return SiteNumbering::onReference(file.isFile() ? file.fileName() : reference, numberingStart, aligned,
                                      !file.isFile());
}

bool findReference(const QString &fileName, const QString &reference, ReferenceSequence *found,
                   QString *error)
{
    const QByteArray name = reference.toUtf8();
    // Both forms are compared: a reference given as "x" matches a record named ">x" or "x", and
    // one given as ">x" compares the same bytes twice.
    const QByteArray marked = name.startsWith('>') ? name : '>' + name;
    // Standard input cannot be read twice: its items are not looked up.
    const bool standardInput = fileName == u"-";
    if (!standardInput) {
        FastaReader reader(fileName);
        FastaRecord record;
        FastaReader::Status status;
        while ((status = reader.next(&record)) == FastaReader::Status::Record) {
            // The first matching item wins; later items of the same name are never reached.
            if (record.name == marked || record.name == name) {
                found->name = headerOf(record);
                found->text = fastaText(record.sequence);
                found->inFile = true;
                return true;
            }
        }
        // A read error ends the lookup here rather than falling back to treating the reference as
        // a path.
        if (status == FastaReader::Status::Failed) {
            *error = QStringLiteral("Cannot read %1: %2").arg(fileName, reader.errorText());
            return false;
        }
    }
    if (standardInput && !QFileInfo(reference).isFile()) {
        *error = QStringLiteral("The reference \"%1\" is not a FASTA file, and the items of standard input "
                                "cannot be looked up.")
                     .arg(reference);
        return false;
    }
    if (!QFileInfo(reference).isFile()) {
        *error = QStringLiteral("The reference \"%1\" is neither an item of the file nor a FASTA file.")
                     .arg(reference);
        return false;
    }
    FastaReader reader(reference);
    FastaRecord record;
    // Only the first record of the reference file is used; any further records are not read.
    switch (reader.next(&record)) {
    case FastaReader::Status::Record:
        found->name = headerOf(record);
        found->text = fastaText(record.sequence);
        found->inFile = false;
        return true;
    case FastaReader::Status::End:
        *error = QStringLiteral("The reference file %1 holds no sequence.").arg(reference);
        return false;
    case FastaReader::Status::Failed:
        break;
    }
    *error = QStringLiteral("Cannot read the reference file %1: %2").arg(reference, reader.errorText());
    return false;
}
