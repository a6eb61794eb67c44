/*
 * Shows the .bin job files of the Input, Output and Error folders in one table, whose last column
 * names each file's folder, and keeps the jobs' calculation setting. Folder paths are read from,
 * and written back to, settings keyed "Jobs->" plus the folder name. The calculation setting is
 * loaded from the jobs keys at construction and stored again after every change of the algorithm
 * or accuracy box, and after the settings dialog is accepted. File commands act through the table
 * and then relist all three folders. Run Calculate hands the Input rows' paths and the setting to
 * the parent's CalculateJobs.
 */
#include "jobs/JobsWindow.h"

#include "calc/CalculateSettingStore.h"
#include "jobs/SettingsWindow.h"
#include "jobs/SituationFileTable.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Indexed by FolderType, so the order here must match the enum's.
const char* const kFolderNames[JobsWindow::kFolderTypeCount] = {"Input", "Output", "Error"};
const char* const kStreetNames[CalculateSetting::kStreetCount] = {"Flop", "Turn", "River"};

// For example, type kOutput gives "Jobs->Output".
QString FolderKey(int type) { return QStringLiteral("Jobs->") + JobsWindow::FolderName(type); }

QPushButton* Button(const QString& text, QWidget* parent, QBoxLayout* row)
{
    auto* button = new QPushButton(text, parent);
    row->addWidget(button);
    return button;
}

QComboBox* Combo(const QStringList& items, QWidget* parent, QBoxLayout* row)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    row->addWidget(combo);
    return combo;
}

} // namespace

QString JobsWindow::FolderName(int type) { return QLatin1String(kFolderNames[type]); }

JobsWindow::JobsWindow(CalculateSetting setting, QWidget* parent) : QDialog(parent), jobsSetting(setting)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(680, 480);
    setWindowTitle(QStringLiteral("Jobs"));

    // The layout is created first, because both row builders fetch it through layout() to append
    // their rows.
    auto* layout = new QVBoxLayout(this);
    createCommandRows();
    // Comes after createCommandRows and before showStreetModes. That method needs the boxes and
    // the label to exist, and it shows the loaded modes in them.
    ReadCalculateSetting();
    showStreetModes();
    createFolderRows();

    table = new SituationFileTable(QStringLiteral("Folder"), 75, this);
    layout->addWidget(table);
    connect(table, &QTableWidget::itemDoubleClicked, this, &JobsWindow::SituationsDoubleClick);
    connect(table, &QTableWidget::itemSelectionChanged, this, &JobsWindow::SelectionChanged);
    // The table is built after the folder rows because RefreshFolder reads folderPaths, which
    // createFolderRows fills.
    RefreshFolder();
}

void JobsWindow::createCommandRows()
{
    auto* settingsRow = new QHBoxLayout;
    // qOverload picks the argument-less RefreshFolder, which clears the table first; the int
    // overload would only append.
    connect(Button(QStringLiteral("Refresh"), this, settingsRow), &QPushButton::clicked, this,
            qOverload<>(&JobsWindow::RefreshFolder));
    connect(Button(QStringLiteral("Run Calculate"), this, settingsRow), &QPushButton::clicked, this,
            &JobsWindow::PushRun);
    settingsRow->addWidget(new QLabel(QStringLiteral("Algorithm"), this));
    algorithmBox = Combo({QStringLiteral("Local A1"), QStringLiteral("Local A2"), QStringLiteral("Local A3")}, this,
                         settingsRow);
    algorithmBox->setObjectName(QStringLiteral("algorithm"));
    settingsRow->addWidget(new QLabel(QStringLiteral("Accuracy"), this));
    accuracyBox = Combo({QStringLiteral("Low"), QStringLiteral("Middle"), QStringLiteral("High"),
                         QStringLiteral("Very High")},
                        this, settingsRow);
    accuracyBox->setObjectName(QStringLiteral("accuracy"));
    connect(Button(QStringLiteral("Calculate settings"), this, settingsRow), &QPushButton::clicked, this,
            &JobsWindow::PushSetting);
    // Connected after the items are added, so filling the boxes does not write a mode.
    connect(algorithmBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &JobsWindow::ChangeAlgorithm);
    connect(accuracyBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &JobsWindow::ChangeAccuracy);

    auto* modesRow = new QHBoxLayout;
    streetModesLabel = new QLabel(this);
    streetModesLabel->setObjectName(QStringLiteral("streetModes"));
    modesRow->addWidget(streetModesLabel);

    auto* fileRow = new QHBoxLayout;
    renameButton = Button(QStringLiteral("Rename"), this, fileRow);
    deleteButton = Button(QStringLiteral("Delete"), this, fileRow);
    connect(renameButton, &QPushButton::clicked, this, &JobsWindow::PushRename);
    connect(deleteButton, &QPushButton::clicked, this, &JobsWindow::PushDelete);
    renameButton->setEnabled(false);
    deleteButton->setEnabled(false);
    for (int type = 0; type < kFolderTypeCount; ++type) {
        moveButtons[type] = Button(QStringLiteral("Move to ") + FolderName(type), this, fileRow);
        moveButtons[type]->setEnabled(false);
        connect(moveButtons[type], &QPushButton::clicked, this, &JobsWindow::PushMove);
    }
    fileRow->addStretch();

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(settingsRow);
    layout->addLayout(modesRow);
    layout->addLayout(fileRow);
}

void JobsWindow::createFolderRows()
{
    auto* rows = new QGridLayout;
    for (int type = 0; type < kFolderTypeCount; ++type) {
        folderPaths[type] = GetSettingString(FolderKey(type));
        auto* caption = new QLabel(FolderName(type) + QStringLiteral(" Folder"), this);
        caption->setAlignment(Qt::AlignCenter);
        pathEdits[type] = new QLineEdit(folderPaths[type], this);
        pathEdits[type]->setReadOnly(true);
        pathButtons[type] = new QPushButton(QStringLiteral("..."), this);
        connect(pathButtons[type], &QPushButton::clicked, this, &JobsWindow::PushPath);
        rows->addWidget(caption, type, 0);
        rows->addWidget(pathEdits[type], type, 1);
        rows->addWidget(pathButtons[type], type, 2);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(rows);
}

int JobsWindow::typeOfSender(QPushButton* const (&buttons)[kFolderTypeCount]) const
{
    // sender() is the object whose signal called the slot. A direct call has no sender and falls
    // through to Input.
    for (int type = 0; type < kFolderTypeCount; ++type)
        if (sender() == buttons[type])
            return type;
    return kInput;
}

void JobsWindow::SelectionChanged()
{
    table->enableCommands(renameButton, deleteButton, {moveButtons[kInput], moveButtons[kOutput], moveButtons[kError]});
}

void JobsWindow::RefreshFolder(int type)
{
    // Sorting is off while appending, so rows are not moved mid-insert; each call re-sorts the
    // whole table when sorting is turned back on.
    table->setSortingEnabled(false);
    const QDir folder(folderPaths[type]);
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                       QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && entry.suffix() == QLatin1String("bin"))
            table->appendSituation(folder.filePath(entry.fileName()), FolderName(type));
    table->setSortingEnabled(true);
}

void JobsWindow::RefreshFolder()
{
    // Cleared once here, since each per-folder refresh only appends.
    table->removeRows();
    for (int type = 0; type < kFolderTypeCount; ++type)
        RefreshFolder(type);
}

void JobsWindow::PushPath()
{
    // Which folder changes depends on the "..." button clicked. A cancelled dialog returns an
    // empty path and changes nothing.
    const int type = typeOfSender(pathButtons);
    const QString chosen =
        UserInterface::instance().getExistingDirectory(QStringLiteral("Directory Dialog"), folderPaths[type]);
    if (chosen.isEmpty())
        return;
    folderPaths[type] = chosen;
    SetSettingString(FolderKey(type), chosen);
    pathEdits[type]->setText(chosen);
    RefreshFolder();
}

void JobsWindow::PushRun()
{
    QStringList jobs;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row counts as a job only when its last column, the folder name, reads "Input". Its
        // path is the UserRole data of the name cell.
        const QTableWidgetItem* folder = table->item(row, SituationFileTable::kLast);
        if (folder && folder->text() == FolderName(kInput))
            jobs << table->item(row, SituationFileTable::kName)->data(Qt::UserRole).toString();
    }
    // The batch run belongs to the main window, which this window serves.
    QMetaObject::invokeMethod(parent(), "CalculateJobs", Qt::DirectConnection, Q_ARG(QStringList, jobs),
                              Q_ARG(CalculateSetting, jobsSetting));
}

void JobsWindow::PushSetting()
{
    // Opened without the street rows, so only the other options are edited here; the street modes
    // come from the two boxes.
    auto* dialog = new SettingsWindow(jobsSetting, false, this);
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        // Copied back, stored and shown only on Ok; a cancelled dialog leaves jobsSetting as it
        // was.
        jobsSetting = dialog->setting;
        WriteCalculateSetting();
        showStreetModes();
    }
    // The dialog is a child of this window, so without deleteLater each click would leave one
    // behind until the window goes.
    dialog->deleteLater();
}

void JobsWindow::PushRename()
{
    if (table->renameSelected())
        RefreshFolder();
}

void JobsWindow::PushDelete()
{
    if (table->deleteSelected())
        RefreshFolder();
}

void JobsWindow::PushMove()
{
    if (table->moveSelected(folderPaths[typeOfSender(moveButtons)]))
        RefreshFolder();
}

void JobsWindow::setStreetModes(int algorithm, int accuracy)
{
    // Every street gets the same mode. max clamps the -1 of a cleared box to 0: with the algorithm
    // box empty, picking accuracy High (2) gives ModeOf(0, 2) on all three streets.
    for (qint32& mode : jobsSetting.mode)
        mode = CalculateSetting::ModeOf(std::max(algorithm, 0), std::max(accuracy, 0));
    // Stored at once, with no Ok step, and the boxes and the street line are refreshed from the
    // new modes.
    WriteCalculateSetting();
    showStreetModes();
}

void JobsWindow::ChangeAlgorithm(int index) { setStreetModes(index, accuracyBox->currentIndex()); }

void JobsWindow::ChangeAccuracy(int index) { setStreetModes(algorithmBox->currentIndex(), index); }

// The two boxes can hold one local mode only: when the streets differ, or a street runs
// elsewhere, they show nothing, so that any choice is one the user makes and it is stored.
// The line below them names each street's mode either way.
void JobsWindow::showStreetModes()
{
    const qint32 flop = jobsSetting.mode[0];
    // For example, if every mode equals one with algorithm 1, Local A2 is selected. A negative
    // mode, which ModeCaption calls the calculation server, clears both boxes. So does a flop-only
    // algorithm such as ESCFR at index 3, which lies beyond the box's three items.
    const bool oneLocalMode = std::all_of(std::begin(jobsSetting.mode), std::end(jobsSetting.mode),
                                          [flop](qint32 mode) { return mode == flop; })
                              && flop >= 0 && CalculateSetting::AlgorithmOf(flop) < algorithmBox->count();
    // Blocked so that setting the indices here does not run ChangeAlgorithm or ChangeAccuracy.
    // Those would write one mode to every street and overwrite the differing modes being shown.
    const QSignalBlocker algorithmBlocker(algorithmBox);
    const QSignalBlocker accuracyBlocker(accuracyBox);
    algorithmBox->setCurrentIndex(oneLocalMode ? CalculateSetting::AlgorithmOf(flop) : -1);
    accuracyBox->setCurrentIndex(oneLocalMode ? CalculateSetting::AccuracyOf(flop) : -1);

    QStringList streets;
    // The line reads, for instance, "Flop Local A1 Low, Turn Local A1 Low, River Remote".
    for (int street = 0; street < CalculateSetting::kStreetCount; ++street)
        streets << QLatin1String(kStreetNames[street]) + QLatin1Char(' ')
                       + SettingsWindow::ModeCaption(street, jobsSetting.mode[street]);
    streetModesLabel->setText(streets.join(QStringLiteral(", ")));
}

void JobsWindow::ReadCalculateSetting()
{
    CalculateSetting defaults = CalculateSetting::JobsDefault();
    // Only linearModeDuring of the setting passed in carries into the defaults; the loaded result
    // then replaces everything else the caller passed.
    defaults.linearModeDuring = jobsSetting.linearModeDuring;
    jobsSetting = LoadCalculateSetting(CalculateSettingKeys::Jobs(), defaults);
}

void JobsWindow::WriteCalculateSetting() { StoreCalculateSetting(CalculateSettingKeys::Jobs(), jobsSetting); }

void JobsWindow::SituationsDoubleClick(QTableWidgetItem*)
{
    const QString path = table->currentPath();
    // Folders and missing files are ignored; a file is announced to the main window and this one
    // closes.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    emit OpenSituation(path);
    close();
}
