/*
 * Builds and fills a sortable table of situation files and carries out the rename, delete and move
 * commands on its selected rows. appendSituation reads each row from a file's tree description.
 * The name cell keeps the file's path under the user role, and selectedPaths and currentPath read
 * it back, so every command works on paths rather than on cell texts. The commands ask the user
 * through UserInterface, change the file system and answer whether the window should refresh;
 * enableCommands decides beforehand which commands the selection allows.
 */
#include "jobs/SituationFileTable.h"

#include "jobs/SituationTableWidgetItem.h"
#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/SituationFile.h"
#include "model/settings/UserInterface.h"
#include "widgets/tables/SituationDelegate.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRowHeight = 20;
// One width per fixed column, in Column order; the caller's last column gets its own width in the
// constructor.
const int kColumnWidths[SituationFileTable::kLast] = {100, 106, 75, 75, 75, 75, 60};
const char* const kHeaders[SituationFileTable::kLast] = {"Name",   "Cards",  "Eff. Stack", "Start Pot",
                                                         "Range1", "Range2", "Nash Dist."};

// The entry that names the parent folder: enableCommands recognises it by file name, and
// IsPlainName refuses any name that contains it.
QString UpDirName() { return QStringLiteral(".."); }

// The board of a description as the Cards cell keeps it: each card and a blank.
QString BoardText(const int (&cards)[kBoardCardCount], int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += CardToString(cards[i]) + QLatin1Char(' ');
    return text;
}

// A distance that is not a number shows nothing.
QString NashText(float epsilon)
{
    // Three decimals of the distance derived from epsilon. A NaN formats as "nan" and shows as an
    // empty cell, while FigureItem still keeps the raw epsilon for sorting.
    const QString text = QString::number(double(NashDistanceOfEpsilon(epsilon)), 'f', 3);
    return text == QLatin1String("nan") ? QString() : text;
}

// A centred figure cell: the text is what shows, and the float under the user role is what
// SituationTableWidgetItem sorts by, so "100" and "25.5" order as numbers.
QTableWidgetItem* FigureItem(const QString& text, float value)
{
    auto* item = new SituationTableWidgetItem(text);
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void ShowError(const QString& text)
{
    UserInterface::instance().showMessage(UserInterface::Icon::Information, QStringLiteral("Error"), text);
}

bool AskNotice(const QString& text)
{
    return UserInterface::instance().askButtons(UserInterface::Icon::Information, QStringLiteral("Notice"), text,
                                                UserInterface::Yes | UserInterface::No)
           == UserInterface::Yes;
}

} // namespace

bool MoveReplacing(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    const QFileInfo destination(to);
    // A file already at the destination is removed first because QFile::rename does not overwrite
    // an existing file.
    if (destination.exists()) {
        // When both names resolve to one canonical file, the move has already happened; removing
        // the destination here would delete the only copy.
        if (source.exists() && source.canonicalFilePath() == destination.canonicalFilePath())
            return true;
        if (!QFile::remove(to))
            return false;
    }
    return QFile::rename(from, to);
}

bool IsPlainName(const QString& name)
{
    // A substring test: "a..b" is refused as well, and so is any name containing either slash.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(UpDirName());
}

bool CheckNewName(const QString& kind, const QString& typed, const QString& newName, const QString& newPath)
{
    // The checks run in this order and only the first failure is reported: a typed "x/y" whose
    // path also exists reports only that it is not a plain name. True only when all three checks
    // pass.
    if (typed.isEmpty())
        ShowError(kind + QStringLiteral(" name is empty"));
    else if (!IsPlainName(typed))
        ShowError(kind + QStringLiteral(" name ") + typed + QStringLiteral(" is not a plain name"));
    else if (QFileInfo::exists(newPath))
        ShowError(kind + QStringLiteral(" with name ") + newName + QStringLiteral(" is exist"));
    else
        return true;
    return false;
}

bool AskForName(QWidget* parent, const QString& title, QString& name)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowTitle(title);
    dialog->setFixedSize(240, 80);
    auto* edit = new QLineEdit(name, dialog);
    edit->setObjectName(QStringLiteral("nameEdit"));
    edit->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("Ok"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), dialog));
    nameRow->addWidget(edit);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(nameRow);
    layout->addLayout(buttonRow);

    // execDialog returns once the user closes the dialog; the typed text is read before the dialog
    // is disposed of.
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    if (accepted)
        name = edit->text();
    // The dialog is disposed of on either answer; deleteLater leaves the actual deletion to the
    // event loop.
    dialog->deleteLater();
    return accepted;
}

SituationFileTable::SituationFileTable(const QString& lastHeader, int lastWidth, QWidget* parent)
    : QTableWidget(0, kColumnCount, parent)
{
    // The kLast fixed headers come from kHeaders and the caller's header is appended after them,
    // which is why the base table is built with kColumnCount columns.
    QStringList headers;
    for (int column = 0; column < kLast; ++column) {
        headers << QLatin1String(kHeaders[column]);
        setColumnWidth(column, kColumnWidths[column]);
    }
    headers << lastHeader;
    setHorizontalHeaderLabels(headers);
    setColumnWidth(kLast, lastWidth);

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Cards cell carries no display text, only the board under the user role;
    // SituationDelegate paints that column.
    setItemDelegateForColumn(kCards, new SituationDelegate(this));
    // Sorting goes through SituationTableWidgetItem::operator<, so each column orders by the value
    // that class picks.
    setSortingEnabled(true);
}

bool SituationFileTable::appendSituation(const QString& path, const QString& lastText, const QVariant& lastData)
{
    float ranges[2] = {};
    int cards[kBoardCardCount] = {};
    int numCards = 0;
    float effStack = 0.0f;
    float startPot = 0.0f;
    float epsilon = 0.0f;
    // The description is read before any row is added, so an unreadable file leaves the table
    // unchanged; any non-zero result counts as failure.
    if (ReadTreeDescriptionFromFile(path, ranges, cards, numCards, effStack, startPot, epsilon) != 0)
        return false;

    const int row = rowCount();
    setRowCount(row + 1);
    // baseName drops everything from the first dot, so "a.sit" shows as "a"; the full path stays
    // under the user role.
    auto* name = new SituationTableWidgetItem(QFileInfo(path).baseName());
    name->setData(Qt::UserRole, path);
    setItem(row, kName, name);
    auto* board = new SituationTableWidgetItem;
    board->setData(Qt::UserRole, BoardText(cards, numCards));
    setItem(row, kCards, board);
    // Stack and pot print with up to six significant digits ("100", "12.5"); the ranges print with
    // two decimals ("0.50").
    setItem(row, kEffStack, FigureItem(QString::number(effStack, 'g', 6), effStack));
    setItem(row, kStartPot, FigureItem(QString::number(startPot, 'g', 6), startPot));
    setItem(row, kRange1, FigureItem(QString::number(ranges[0], 'f', 2), ranges[0]));
    setItem(row, kRange2, FigureItem(QString::number(ranges[1], 'f', 2), ranges[1]));
    setItem(row, kNashDist, FigureItem(NashText(epsilon), epsilon));
    // lastData is stored only when valid. A QDateTime stored here makes the column sort by date;
    // without one it sorts by text.
    auto* last = new SituationTableWidgetItem(lastText);
    if (lastData.isValid())
        last->setData(Qt::UserRole, lastData);
    last->setTextAlignment(Qt::AlignCenter);
    setItem(row, kLast, last);
    return true;
}

void SituationFileTable::appendNameRow(const QString& text, const QString& path)
{
    const int row = rowCount();
    setRowCount(row + 1);
    // A plain item rather than a SituationTableWidgetItem, and the row's other cells stay empty;
    // it still carries the path, so selectedPaths and currentPath work on it.
    auto* name = new QTableWidgetItem(text);
    name->setData(Qt::UserRole, path);
    setItem(row, kName, name);
}

void SituationFileTable::removeRows()
{
    // clearContents deletes the items but keeps the rows, so the row count has to be reset
    // separately.
    clearContents();
    setRowCount(0);
}

QStringList SituationFileTable::selectedPaths() const
{
    QStringList paths;
    // selectedRows returns one index per fully selected row, taken in column kName, where the path
    // is kept.
    for (const QModelIndex& index : selectionModel()->selectedRows(kName))
        paths << index.data(Qt::UserRole).toString();
    return paths;
}

QString SituationFileTable::currentPath() const
{
    // currentRow is -1 when there is no current row; a row whose name cell is missing also gives
    // an empty path.
    const QTableWidgetItem* name = currentRow() < 0 ? nullptr : item(currentRow(), kName);
    return name ? name->data(Qt::UserRole).toString() : QString();
}

void SituationFileTable::enableCommands(QPushButton* rename, QPushButton* remove,
                                        const QList<QPushButton*>& moves) const
{
    const QStringList paths = selectedPaths();
    bool anyFolder = false;
    bool anyUpDir = false;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        anyFolder = anyFolder || info.isDir();
        anyUpDir = anyUpDir || info.fileName() == UpDirName();
    }
    const bool any = !paths.isEmpty();
    // Every command needs a selection. ".." blocks all of them, a folder blocks only the moves,
    // and rename also needs exactly one path.
    remove->setEnabled(any && !anyUpDir);
    rename->setEnabled(any && !anyUpDir && paths.size() == 1);
    for (QPushButton* move : moves)
        move->setEnabled(any && !anyUpDir && !anyFolder);
}

bool SituationFileTable::renameSelected()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return false;
    // When several rows are selected, the last path of selectedPaths is the one renamed.
    const QFileInfo file(paths.last());
    QString name = file.baseName();
    if (!AskForName(window(), QStringLiteral("Rename File"), name))
        return false;
    const QString suffix = file.suffix();
    // Only the base name is asked for and the suffix is put back: "flop.sit" renamed to "turn"
    // becomes "turn.sit" in the same folder.
    const QString newName = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    const QString newPath = file.dir().filePath(newName);
    // The rename runs only after CheckNewName passes; CheckNewName tests the typed name for
    // plainness and the assembled path for existence.
    return CheckNewName(QStringLiteral("File"), name, newName, newPath) && QDir().rename(file.filePath(), newPath);
}

bool SituationFileTable::deleteSelected()
{
    const QStringList paths = selectedPaths();
    // One question covers the whole selection; declining changes nothing and answers false.
    if (!AskNotice(QStringLiteral("Are you sure you want to delete the %1 items?").arg(paths.size())))
        return false;
    // QFile::remove deletes files only, so selected folders stay; the answer is true once the user
    // has agreed.
    for (const QString& path : paths)
        QFile::remove(path);
    return true;
}

bool SituationFileTable::moveSelected(const QString& target)
{
    // An empty target means no folder was chosen, and nothing moves.
    if (target.isEmpty())
        return false;
    const QDir folder(target);
    for (const QString& path : selectedPaths()) {
        const QString name = QFileInfo(path).fileName();
        // Each file keeps its full file name, suffix included, inside the target folder.
        const QString destination = folder.filePath(name);
        // An existing file at the destination is replaced only after a "Yes"; "No" skips that file
        // and the loop goes on with the next one.
        if (QFileInfo::exists(destination)
            && !AskNotice(QStringLiteral("File ") + name + QStringLiteral(" is exist in ") + folder.dirName()
                          + QStringLiteral(" folder. Replace it?")))
            continue;
        // The answer of each move is not collected, so the command answers true whenever a target
        // was given.
        MoveReplacing(path, destination);
    }
    return true;
}
