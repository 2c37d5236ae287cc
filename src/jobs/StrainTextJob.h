#pragma once

#include "StrainText.h"
#include "TableJob.h"

#include <QByteArray>
#include <QString>

#include <memory>

class HitSet;

// Reads a file's notes into the text of its strains on a worker thread. Progress
// counts strains.
class StrainTextJob final : public TableJob<StrainText>
{
public:
    StrainTextJob(const QString &fileName, std::shared_ptr<const HitSet> hits, QObject *parent = nullptr)
        : TableJob(
              [fileName, hits](WorkControl *control) { return StrainText::read(fileName, *hits, control); },
              parent),
          m_hits(std::move(hits))
    {
    }
    std::shared_ptr<const HitSet> hits() const { return m_hits; }
    // The text, once succeeded() came.
    std::shared_ptr<const StrainText> text() const { return result(); }

private:
    std::shared_ptr<const HitSet> m_hits;
};

// Finds the next strain whose name or note holds a text, on a worker thread.
class StrainSearchJob final : public TableJob<StrainText::Match>
{
public:
    StrainSearchJob(std::shared_ptr<const StrainText> text, const QByteArray &query, int from,
                    QObject *parent = nullptr)
        : TableJob([text = std::move(text), query,
                    from](WorkControl *control) { return text->find(query, from, control); },
                   parent)
    {
    }
    // What the search found, once succeeded() came; no strain before.
    StrainText::Match match() const
    {
        const std::shared_ptr<const StrainText::Match> found = result();
        return found ? *found : StrainText::Match();
    }
};
