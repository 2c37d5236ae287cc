#pragma once

#include "Job.h"

#include <functional>
#include <memory>
#include <utility>

class CountsByYear;
class EnzymeComparison;
class GainLossTable;
class PeptideTable;
struct SiteListing;
class StrainProfile;
class YearTable;

// Asks for one product of an analysis on a worker thread (Analysis makes it there
// unless it is made already). A view's job is one line over its analysis:
//     new SiteJob([analysis](WorkControl *c) { return analysis->siteListing(c); })
// The request gives null when the job was asked to stop: it ends with stopped().
template <class Product> class ProductJob : public Job
{
public:
    using Request = std::function<std::shared_ptr<const Product>(WorkControl *control)>;

    explicit ProductJob(Request request, QObject *parent = nullptr)
        : ProductJob(std::make_shared<Made>(), std::move(request), parent)
    {
    }

    // The product, once succeeded() came.
    std::shared_ptr<const Product> result() const { return m_made->product; }

private:
    // Where the worker thread puts the product: the job and its work share it.
    struct Made
    {
        std::shared_ptr<const Product> product;
    };

    ProductJob(std::shared_ptr<Made> made, Request request, QObject *parent)
        : Job(
              [made, request = std::move(request)](WorkControl &control, QString *) {
                  made->product = request(&control);
                  return made->product ? Outcome::Succeeded : Outcome::Stopped;
              },
              parent),
          m_made(std::move(made))
    {
    }

    std::shared_ptr<Made> m_made;
};

using SiteJob = ProductJob<SiteListing>;
using YearJob = ProductJob<YearTable>;
using PeptideJob = ProductJob<PeptideTable>;
using EnzymeComparisonJob = ProductJob<EnzymeComparison>;
using GainLossJob = ProductJob<GainLossTable>;
using StrainProfileJob = ProductJob<StrainProfile>;
using CountsByYearJob = ProductJob<CountsByYear>;
