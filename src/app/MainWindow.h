#pragma once

#include "FileController.h"
#include "ReferenceLookup.h"
#include "ShownItem.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace Ui {
class MainWindow;
}
class DataProcess;
class DialogProgress;
class FindStrainBar;
class HitSet;
class QLabel;
class QMimeData;
class RecentFiles;
class RegionChoice;
class SiteViews;

// The program's one lasting window: opens a FASTA file, lists its items, shows the
// chosen item's sequence and hits, and opens the result windows.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a file as the Open action does once a name is chosen: reads it off the
    // GUI thread, then shows it and stores its hits. openFinished() follows. A file
    // opened so goes first in File > Open Recent; one that has gone leaves it.
    // The numbering in use goes on to the file, unless its reference is an item of
    // the file on display; a numbering that cannot number the file is dropped. The
    // status bar says so once the file is shown.
    void openFile(const QString &fileName);
    // Whether a file is being read or its hits stored.
    bool isBusy() const;

    // How sites are numbered: the next file is read so, and the file on display is
    // read again (openFinished() follows). When the reading fails for its numbering
    // a warning says why, and the numbering of the file on display (plain without
    // one) stays in use.
    void setNumbering(const NumberingRequest &request);
    NumberingRequest numbering() const;
    // Which peptides the reading digests (the enzyme, null for the default, and the
    // missed cleavages): as setNumbering(), the next file is read so and the file on
    // display read again. Until the peptides are first asked for (this, or the
    // Peptides view) files are read without them; the enzyme stays the choice.
    void setPeptideRequest(const PeptideRequest &request);
    PeptideRequest peptideRequest() const;

    // The regions the views show the sites in (Tools > "Regions…"), as chosen for
    // the numbering in use.
    RegionChoice *regionChoice() const { return m_regionChoice; }

    // Shows an item with its sequence highlighted, scrolled to the residue at a site
    // of the file's numbering: its sequon's N when it has one there.
    void showItemAtSite(int item, int site);

signals:
    // A file opened by openFile(), or read again for a new numbering, has been read
    // and shown (its storing has begun), or was refused with the "File Format Error"
    // box or, for its numbering, the "Site Numbering" warning.
    void openFinished(bool opened);

protected:
    // A local file dropped on the window is opened, unless the window is busy.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void setComponentEnable();
    void setComponentDisable();
    void setFunctionEnable();
    void setFunctionDisable();

private:
    // The file on display, null before the first.
    DataProcess *dataProcess() const;
    // Each command one action, which its menu entry and its button both show.
    void connectCommands();
    void chooseFile();
    void setBepaint(bool checked);
    void itemChosen(int index);
    void chooseReference();
    void chooseRegions();
    void chooseEnzyme();
    void openPeptides();
    void openEnzymeComparison();
    // Shows what a change of the numbering or peptides did when no file is read again.
    void followChange(FileController::Change change);
    // Drops and File > Open Recent; rememberOpened() keeps each file openFile() opened.
    void setUpFileOpening();
    void rememberOpened(bool opened);
    QString droppedFile(const QMimeData *data) const;
    // The controller's signals: what the window shows of the reading.
    void readingStarted(const QString &fileName);
    void fileRead(int firstItem, bool newNumbering);
    void readingRefused(bool forNumbering, const QString &reason);
    // Tells what the reading noticed: a file that looks like other text, items
    // whose lower case hides sequons.
    void warnAboutInput();
    // The Tools menu's aligned choice and the status bar's numbering label, as the
    // numbering in use.
    void showNumbering();
    // Takes the regions remembered for the numbering in use; what went wrong with
    // them for the status bar, or an empty string.
    QString followRegions();
    // Warns when strains align poorly to the reference.
    void warnAboutAlignment();
    // Opens a view of the file's sites, or says that there is no file yet.
    void openSiteView(void (SiteViews::*open)());

    const SequenceRecord &shownItem(int index);
    void showNote(int index);
    void showHits(int index);
    void showSequence(int index);
    void disableResultButtons();
    template <class Window> void openResultWindow();
    // Ctrl+F and F3: the bar that finds an item by its name or note.
    void setUpFindStrain();

    Ui::MainWindow *ui;
    bool bepaint;
    std::unique_ptr<FileController> m_file; // reading, numbering and storing of the open file

    ShownItem m_shown; // the item on display
    SiteViews *m_siteViews = nullptr;
    RegionChoice *m_regionChoice = nullptr;
    std::unique_ptr<DialogProgress> m_progress;
    RecentFiles *m_recent = nullptr;
    FindStrainBar *m_findStrain = nullptr;
    QString m_requestedFile;            // given to openFile(), as an absolute path, until openFinished()
    QLabel *m_numberingLabel = nullptr; // in the status bar: how sites are numbered
    // The split window's command: it has no menu entry, only the button.
    QAction *m_splitAction = nullptr;
};
