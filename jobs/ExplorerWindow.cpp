/*
 * Lists one folder at a time in a SituationFileTable, starting from the root stored in the
 * settings. The user can walk into sub-folders, filter rows by a regular expression, rename,
 * delete or move selected entries, create folders and open situation files. Every command that
 * changes the disk rebuilds the listing through RefreshFolder, which also reapplies the current
 * filter. currentFolder is the state the slots share: walking changes it, while choosing a new
 * root also writes the setting and the read-only root field, against which folder links are
 * checked.
 */
#include "jobs/ExplorerWindow.h"

#include "jobs/SituationFileTable.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QVBoxLayout>

namespace {

QString RootKey() { return QStringLiteral("Explorer->Directory"); }

QPushButton* Button(const QString& text, QWidget* parent, QBoxLayout* row)
{
    auto* button = new QPushButton(text, parent);
    row->addWidget(button);
    return button;
}

// `path` is `folder` or lies below it; both canonical.
bool IsWithin(const QString& path, const QString& folder)
{
    // The appended slash keeps a sibling such as "/data/root2" from counting as inside
    // "/data/root". An empty folder, as canonicalFilePath gives for a path that does not exist,
    // contains nothing.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

} // namespace

ExplorerWindow::ExplorerWindow(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(700, 380);
    setWindowTitle(QStringLiteral("Explorer Situations"));

    auto* commandRow = new QHBoxLayout;
    connect(Button(QStringLiteral("Refresh"), this, commandRow), &QPushButton::clicked, this,
            &ExplorerWindow::RefreshFolder);
    renameButton = Button(QStringLiteral("Rename"), this, commandRow);
    deleteButton = Button(QStringLiteral("Delete"), this, commandRow);
    moveButton = Button(QStringLiteral("Move"), this, commandRow);
    for (QPushButton* button : {renameButton, deleteButton, moveButton})
        button->setEnabled(false);
    connect(renameButton, &QPushButton::clicked, this, &ExplorerWindow::PushRename);
    connect(deleteButton, &QPushButton::clicked, this, &ExplorerWindow::PushDelete);
    connect(moveButton, &QPushButton::clicked, this, &ExplorerWindow::PushMove);
    connect(Button(QStringLiteral("CreateFolder"), this, commandRow), &QPushButton::clicked, this,
            &ExplorerWindow::PushCreateFolder);
    commandRow->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    filterEdit = new QLineEdit(this);
    filterEdit->setAlignment(Qt::AlignCenter);
    commandRow->addWidget(filterEdit);
    connect(filterEdit, &QLineEdit::textEdited, this, &ExplorerWindow::EditFilter);

    // Read before the root field is built, since that field shows it.
    currentFolder = GetSettingString(RootKey());

    auto* rootRow = new QHBoxLayout;
    auto* rootCaption = new QLabel(QStringLiteral("Root Path:"), this);
    rootCaption->setAlignment(Qt::AlignCenter);
    rootRow->addWidget(rootCaption);
    rootEdit = new QLineEdit(currentFolder, this);
    rootEdit->setReadOnly(true);
    rootRow->addWidget(rootEdit);
    connect(Button(QStringLiteral("..."), this, rootRow), &QPushButton::clicked, this, &ExplorerWindow::PushPath);
    autoOpenCheck = new QCheckBox(QStringLiteral("Auto Open"), this);
    rootRow->addWidget(autoOpenCheck);

    table = new SituationFileTable(QStringLiteral("Timestamp"), 95, this);
    connect(table, &QTableWidget::itemDoubleClicked, this, &ExplorerWindow::SituationsDoubleClick);
    connect(table, &QTableWidget::itemSelectionChanged, this, &ExplorerWindow::SelectionChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commandRow);
    layout->addLayout(rootRow);
    layout->addWidget(table);
    // Last, because the listing reads the filter field and fills the table, both created above.
    RefreshFolder();
}

bool ExplorerWindow::isListedFolder(const QString& path) const
{
    const QFileInfo folder(path);
    // canonicalFilePath resolves links on both sides, so a link is judged by where it leads; the
    // root is the folder in the root field, not the folder being viewed.
    return !folder.isSymLink()
           || IsWithin(folder.canonicalFilePath(), QFileInfo(rootEdit->text()).canonicalFilePath());
}

void ExplorerWindow::RefreshFolder()
{
    table->removeRows();
    // Sorting stays off while rows are added, so a sorting table does not move a row while its
    // cells are still being set; turning it back on sorts once.
    table->setSortingEnabled(false);
    const QDir folder(currentFolder);
    // NoDot drops "." but keeps "..", whose row lets the user walk up to the parent.
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString path = folder.filePath(entry.fileName());
        if (entry.isDir()) {
            if (isListedFolder(path))
                table->appendNameRow(entry.fileName(), path);
            continue;
        }
        // The table gets the time both as text for display and as the QDateTime itself.
        const QDateTime changed = entry.metadataChangeTime();
        table->appendSituation(path, changed.toString(QStringLiteral("dd.MM.yyyy hh:mm")), changed);
    }
    // Reapplied so that a filter typed before the refresh still hides the new rows.
    EditFilter(filterEdit->text());
    table->setSortingEnabled(true);
}

void ExplorerWindow::PushRename()
{
    if (table->renameSelected())
        RefreshFolder();
}

void ExplorerWindow::PushDelete()
{
    if (table->deleteSelected())
        RefreshFolder();
}

void ExplorerWindow::PushMove()
{
    const QString target = askFolder();
    // The chosen folder goes to the table even when it is empty, as after a cancelled dialog; the
    // listing is rebuilt only when the table reports a move.
    if (table->moveSelected(target))
        RefreshFolder();
}

QString ExplorerWindow::askFolder() const
{
    return UserInterface::instance().getExistingDirectory(QStringLiteral("Directory Dialog"), currentFolder);
}

void ExplorerWindow::PushCreateFolder()
{
    QString name;
    if (!AskForName(this, QStringLiteral("Create Folder"), name))
        return;
    const QDir folder(currentFolder);
    if (!CheckNewName(QStringLiteral("Folder"), name, name, folder.filePath(name)))
        return;
    folder.mkdir(name);
    RefreshFolder();
}

void ExplorerWindow::SelectionChanged()
{
    // With Auto Open on, selecting a folder walks into it and selecting a file announces it, while
    // the dialog stays open.
    table->enableCommands(renameButton, deleteButton, {moveButton});
    if (autoOpenCheck->isChecked()) {
        const QString path = table->currentPath();
        if (!path.isEmpty())
            openPath(path, false);
    }
}

void ExplorerWindow::PushPath()
{
    const QString chosen = askFolder();
    if (chosen.isEmpty())
        return;
    currentFolder = chosen;
    // Stored so that the next window built opens at this root.
    SetSettingString(RootKey(), chosen);
    rootEdit->setText(chosen);
    RefreshFolder();
}

void ExplorerWindow::EditFilter(QString nFilter)
{
    // An empty filter shows every row. Otherwise a row stays visible only if the pattern matches
    // somewhere in its name, so "ab" keeps "slab.bin" and "about". A row without a name cell is
    // tested as empty text.
    const QRegExp filter(nFilter);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* name = table->item(row, SituationFileTable::kName);
        const QString text = name ? name->text() : QString();
        table->setRowHidden(row, !nFilter.isEmpty() && filter.indexIn(text) < 0);
    }
}

void ExplorerWindow::SituationsDoubleClick(QTableWidgetItem*)
{
    const QString path = table->currentPath();
    if (!path.isEmpty())
        openPath(path, true);
}

void ExplorerWindow::openPath(const QString& path, bool closeAfterOpen)
{
    const QFileInfo entry(path);
    if (entry.isDir()) {
        // cleanPath folds the ".." of a parent row, so walking into "/data/a/.." leaves
        // currentFolder at "/data".
        currentFolder = QDir::cleanPath(path);
        RefreshFolder();
    } else if (entry.isFile()) {
        emit OpenSituation(path);
        if (closeAfterOpen)
            close();
    }
}
