#pragma once

class QTableWidget;
class SiteNumbering;

// The main window's table of the shown item's hits: what each column means, as its
// header's tooltip.
namespace OutputTable {

// Sets the header items' tooltips; the "Sequon Position" one names how the file's
// sites are numbered, and that they are numbered so elsewhere when that is not by
// position.
void describeColumns(QTableWidget *table, const SiteNumbering &numbering);

} // namespace OutputTable
