#include "SitesWindow.h"

#include "HitSet.h"

SitesWindow::SitesWindow(QWidget *parent) : QWidget(parent, Qt::Window) {}

SitesWindow::~SitesWindow() = default;

void SitesWindow::setHits(std::shared_ptr<const HitSet>) {}
