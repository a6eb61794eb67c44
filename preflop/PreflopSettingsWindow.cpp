/*
 * A fixed-size modal dialog that edits the preflop calculation settings: accuracy, compression,
 * processor count, whether to save flops, and the folder for them. The constructor copies the
 * values it is given into the fields and the controls. PushOk copies the controls back into the
 * fields and accepts. Cancel rejects and leaves the fields as they came in. The Save flops box
 * enables or disables the folder controls through CheckSaveFlops.
 */
#include "preflop/PreflopSettingsWindow.h"

#include "model/settings/UserInterface.h"
#include "widgets/controls/WidgetPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <algorithm>

namespace {

QComboBox* PlaceCombo(QWidget* parent, const QStringList& items, int index, const QRect& geometry,
                      const QString& name)
{
    auto* combo = Place<QComboBox>(parent, geometry, name);
    combo->addItems(items);
    // An index the box does not list shows its first entry, so Ok always stores a listed one.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
    return combo;
}

} // namespace

PreflopSettingsWindow::PreflopSettingsWindow(int accuracy, int mtype, int numCPU, int saveFlops, QString flopFolder,
                                             QWidget* parent)
    : QDialog(parent), accuracy(accuracy), mtype(mtype), numCPU(numCPU), saveFlops(saveFlops),
      flopFolder(std::move(flopFolder))
{
    // Removes the help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The size is fixed because every control is placed at absolute pixel positions.
    setFixedSize(240, 220);
    setWindowTitle(QStringLiteral("Settings of preflop calculation"));

    accuracyLabel = PlaceWithText<QLabel>(this, QStringLiteral("Calculation accuracy"), {20, 20, 120, 20});
    // Accuracy and compression are stored as combo indexes, so the order of these lists defines
    // the stored numbers: accuracy 0 is Low, and compression 0 is None.
    accuracyCombo = PlaceCombo(this, {"Low", "Middle", "High"}, accuracy, {150, 20, 70, 20},
                               QStringLiteral("accuracyCombo"));
    compressionLabel = PlaceWithText<QLabel>(this, QStringLiteral("Calculation compression"), {20, 50, 120, 20});
    compressionCombo = PlaceCombo(this, {"None", "x2", "x3", "x4"}, mtype, {150, 50, 70, 20},
                                  QStringLiteral("compressionCombo"));
    cpuLabel = PlaceWithText<QLabel>(this, QStringLiteral("Use # of CPU Cores"), {20, 80, 150, 20});
    cpuSpin = Place<QSpinBox>(this, {150, 80, 70, 20}, QStringLiteral("cpuSpin"));
    cpuSpin->setAlignment(Qt::AlignCenter);
    // The upper bound is the machine's hardware thread count, at least 1. The spin box clamps a
    // stored numCPU that falls outside this range, so Ok always stores a value within it.
    cpuSpin->setRange(1, std::max(1, QThread::idealThreadCount()));
    cpuSpin->setValue(numCPU);

    saveFlopsCheck = PlaceWithText<QCheckBox>(this, QStringLiteral("Save flops"), {20, 110, 120, 20},
                                              QStringLiteral("saveFlopsCheck"));
    connect(saveFlopsCheck, SIGNAL(toggled(bool)), this, SLOT(CheckSaveFlops(bool)));
    folderButton = PlaceWithText<QPushButton>(this, QStringLiteral("Folder"), {150, 110, 70, 20},
                                              QStringLiteral("folderButton"));
    connect(folderButton, SIGNAL(clicked()), this, SLOT(PushFolder()));
    // Read-only, so the folder changes only through the Folder button's dialog.
    folderEdit = PlaceWithText<QLineEdit>(this, this->flopFolder, {20, 140, 200, 20}, QStringLiteral("folderEdit"));
    folderEdit->setReadOnly(true);
    // Set after its connection, so that a stored 1 also runs CheckSaveFlops.
    saveFlopsCheck->setChecked(saveFlops == 1);

    okButton = PlaceWithText<QPushButton>(this, QStringLiteral("Ok"), {30, 170, 85, 30}, QStringLiteral("okButton"));
    connect(okButton, SIGNAL(clicked()), this, SLOT(PushOk()));
    cancelButton = PlaceWithText<QPushButton>(this, QStringLiteral("Cancel"), {125, 170, 85, 30},
                                              QStringLiteral("cancelButton"));
    connect(cancelButton, SIGNAL(clicked()), this, SLOT(reject()));
}

void PreflopSettingsWindow::PushOk()
{
    // The combo indexes are stored directly, in the same numbering the constructor received.
    accuracy = accuracyCombo->currentIndex();
    mtype = compressionCombo->currentIndex();
    numCPU = cpuSpin->value();
    // saveFlops is stored as 1 or 0.
    saveFlops = saveFlopsCheck->isChecked() ? 1 : 0;
    // The folder text is stored even when saving is off, because a disabled edit keeps its text.
    flopFolder = folderEdit->text();
    accept();
}

void PreflopSettingsWindow::PushFolder()
{
    const QString folder =
        UserInterface::instance().getExistingDirectory(QStringLiteral("Directory Dialog"), QStringLiteral("Flops folder"));
    // A cancelled directory dialog returns an empty string, which leaves the folder unchanged.
    if (!folder.isEmpty())
        folderEdit->setText(folder);
}

void PreflopSettingsWindow::CheckSaveFlops(bool flag)
{
    // The folder can be chosen only while Save flops is checked.
    folderButton->setEnabled(flag);
    folderEdit->setEnabled(flag);
}
