#include "preflop/PreflopWindow.h"

#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "preflop/PreflopSettingsWindow.h"
#include "widgets/cards/ColourBlob.h"

#include <QComboBox>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// Only the modes the boxes list are shown; anything else stored falls back to the first.
constexpr int kShowModeCount = 3;
constexpr int kWeightModeCount = 3;
constexpr int kAccuracyCount = 3;      // Low, Middle, High
constexpr int kCompressionCount = 4;   // None, x2, x3, x4

const QString kAccuracyKey = QStringLiteral("Preflop->Settings->accuracy");
const QString kCompressionKey = QStringLiteral("Preflop->Settings->mtype");
const QString kCpuKey = QStringLiteral("Preflop->Settings->numCPU");
const QString kSaveFlopsKey = QStringLiteral("Preflop->Settings->SaveFlops");
const QString kFlopFolderKey = QStringLiteral("Preflop->Settings->FlopFolder");

// Slots without a colour of their own keep whatever they had.
QColor DefaultColour(int slot)
{
    static const QColor kDefaults[kPreflopColourCount] = {
        {166, 255, 165}, {255, 255, 165}, {255, 165, 166}, {165, 166, 255}, {255, 255, 255}, {166, 255, 165},
        {255, 165, 166}, QColor(),        {255, 255, 51},  {255, 51, 51},   {40, 204, 40},   {76, 255, 109},
        {143, 255, 143}, QColor(),        QColor(),        QColor(),
    };
    return kDefaults[slot];
}

int ModeWithin(int stored, int count) { return stored >= 0 && stored < count ? stored : 0; }

// A missing key takes its default, which is stored at once; a value outside low..high
// (damage, or a machine with fewer threads than the one that stored it) is brought inside.
int CheckedSetting(const QString& key, int fallback, int low, int high)
{
    const int stored = GetSettingInt(key);
    if (stored == kMissingSettingInt) {
        SetSettingInt(key, fallback);
        return fallback;
    }
    return std::clamp(stored, low, high);
}

int MachineThreads() { return std::max(1, QThread::idealThreadCount()); }

// Flop folders are relative paths joined with "/"; a stored backslash is an older separator.
QString CheckedFolder(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

} // namespace

void PreflopWindow::ChooseWeightMode(int index)
{
    // -1 is a box without a current item, not a mode.
    if (index < 0 || index == weightMode)
        return;
    weightMode = index;
    WriteShowConfig();
    repaint();
}

void PreflopWindow::ChooseShowMode(int index)
{
    if (index < 0 || index == showMode)
        return;
    showMode = index;
    WriteShowConfig();
    repaint();
}

void PreflopWindow::ReadShowConfig()
{
    for (int slot = 0; slot < kPreflopColourCount; ++slot)
        if (DefaultColour(slot).isValid())
            actionColors[slot] = DefaultColour(slot);

    showMode = ModeWithin(GetSettingInt(QStringLiteral("ShowMode")), kShowModeCount);
    weightMode = ModeWithin(GetSettingInt(QStringLiteral("WeightMode")), kWeightModeCount);

    for (int slot = 0; slot < kPreflopColourCount; ++slot) {
        const std::optional<QColor> colour =
            ColourFromBlob(GetSettingBlob(QStringLiteral("DrawColor") + QString::number(slot)));
        // Four zeros are how a slot without a colour is stored, not a transparent black.
        if (colour && *colour != QColor(0, 0, 0, 0))
            actionColors[slot] = *colour;
    }

    // The boxes' signals would store what is being read.
    const QSignalBlocker blockShow(showModeCombo);
    const QSignalBlocker blockWeight(weightModeCombo);
    showModeCombo->setCurrentIndex(showMode);
    weightModeCombo->setCurrentIndex(weightMode);
}

void PreflopWindow::WriteShowConfig()
{
    SetSettingInt(QStringLiteral("ShowMode"), showMode);
    SetSettingInt(QStringLiteral("WeightMode"), weightMode);
    // The main window reads the same keys: a slot this window has no colour for leaves the
    // stored one alone instead of overwriting it with nothing.
    for (int slot = 0; slot < kPreflopColourCount; ++slot)
        if (actionColors[slot].isValid())
            SetSettingBlob(QStringLiteral("DrawColor") + QString::number(slot), BlobFromColour(actionColors[slot]));
}

void PreflopWindow::readBetSizings()
{
    // The main window writes these plans; this window only reads them.
    for (int p = 0; p < kPlayerCount; ++p) {
        betSizings[p] = StoredBetSizing(p + 1);
        betSizingButtons[p]->setText(betSizings[p].name);
    }
}

void PreflopWindow::readCalculationSettings()
{
    accuracy = CheckedSetting(kAccuracyKey, 0, 0, kAccuracyCount - 1);
    mtype = CheckedSetting(kCompressionKey, 0, 0, kCompressionCount - 1);
    numCPU = CheckedSetting(kCpuKey, MachineThreads(), 1, MachineThreads());
    saveFlops = CheckedSetting(kSaveFlopsKey, 0, 0, 1);
    flopFolder = CheckedFolder(GetSettingString(kFlopFolderKey));
    if (flopFolder.isEmpty()) {
        flopFolder = QLatin1String(kDefaultPreflopFlopFolder);
        SetSettingString(kFlopFolderKey, flopFolder);
    }
}

void PreflopWindow::PushSettings()
{
    settingsWindow = new PreflopSettingsWindow(accuracy, mtype, numCPU, saveFlops, flopFolder, this);
    if (UserInterface::instance().execDialog(settingsWindow) == QDialog::Accepted) {
        accuracy = settingsWindow->accuracy;
        mtype = settingsWindow->mtype;
        numCPU = settingsWindow->numCPU;
        saveFlops = settingsWindow->saveFlops;
        flopFolder = settingsWindow->flopFolder;
        SetSettingInt(kAccuracyKey, accuracy);
        SetSettingInt(kCompressionKey, mtype);
        SetSettingInt(kCpuKey, numCPU);
        SetSettingInt(kSaveFlopsKey, saveFlops);
        SetSettingString(kFlopFolderKey, flopFolder);
    }
    settingsWindow->deleteLater();
    settingsWindow = nullptr;
}
