#pragma once

#include "Job.h"
#include "StrainText.h"

#include <QByteArray>
#include <QString>

#include <memory>

class HitSet;

// Reads a file's notes into the text of its strains on a worker thread. Progress
// counts strains.
class StrainTextJob : public Job
{
    Q_OBJECT

public:
    StrainTextJob(const QString &fileName, std::shared_ptr<const HitSet> hits, QObject *parent = nullptr);
    std::shared_ptr<const HitSet> hits() const { return m_hits; }
    // The text, once succeeded() came.
    std::shared_ptr<const StrainText> text() const { return m_text; }

protected:
    Outcome run(QString *message) override;

private:
    QString m_fileName;
    std::shared_ptr<const HitSet> m_hits;
    std::shared_ptr<const StrainText> m_text;
};

// Finds the next strain whose name or note holds a text, on a worker thread.
class StrainSearchJob : public Job
{
    Q_OBJECT

public:
    StrainSearchJob(std::shared_ptr<const StrainText> text, const QByteArray &query, int from,
                    QObject *parent = nullptr);
    // What the search found, once succeeded() came.
    StrainText::Match match() const { return m_match; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const StrainText> m_text;
    QByteArray m_query;
    int m_from;
    StrainText::Match m_match;
};
