#include "StrainTextJob.h"

StrainTextJob::StrainTextJob(const QString &fileName, std::shared_ptr<const HitSet> hits, QObject *parent)
    : Job(parent), m_fileName(fileName), m_hits(std::move(hits))
{
}

Job::Outcome StrainTextJob::run(QString *)
{
    std::optional<StrainText> text = StrainText::read(m_fileName, *m_hits, this);
    if (!text)
        return Outcome::Stopped;
    m_text = std::make_shared<const StrainText>(std::move(*text));
    return Outcome::Succeeded;
}

StrainSearchJob::StrainSearchJob(std::shared_ptr<const StrainText> text, const QByteArray &query, int from,
                                 QObject *parent)
    : Job(parent), m_text(std::move(text)), m_query(query), m_from(from)
{
}

Job::Outcome StrainSearchJob::run(QString *)
{
    const std::optional<StrainText::Match> match = m_text->find(m_query, m_from, this);
    if (!match)
        return Outcome::Stopped;
    m_match = *match;
    return Outcome::Succeeded;
}
