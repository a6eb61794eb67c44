#include "preflop/PreflopWindow.h"

#include "calc/CalculationStream.h"
#include "calc/MorvaskRunner.h"
#include "calc/WorkerDialog.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/settings/UserInterface.h"
#include "preflop/PreflopCalculateThread.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include <algorithm>
#include <new>

namespace {

// Asks for the name of the folder the solved flops go to; false when the user cancels. The
// stream carries no folder: the engine runs in the one it is to write to.
bool AskFlopFolderName(QString& name)
{
    QDialog* dialog = SmallDialog(QStringLiteral("Situation folder"), 250, 80);
    dialog->setWindowModality(Qt::ApplicationModal);
    PlaceWithText<QLabel>(dialog, QStringLiteral("Name folder for flops"), {10, 10, 100, 20});
    auto* edit = Place<QLineEdit>(dialog, {120, 10, 120, 20}, QStringLiteral("flopFolderEdit"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z\\d\\_\\-]+")), edit));
    PlaceOkCancel(dialog, {40, 40, 80, 30}, {130, 40, 80, 30});
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    name = edit->text();
    const bool named = !name.isEmpty();
    delete dialog;
    if (accepted && !named)
        ShowError(QStringLiteral("Name is empty"));
    return accepted;
}

} // namespace

void PreflopWindow::PushLocalCalculate()
{
    GameNode* node = NodeOfItem(actionTree->topLevelItem(0));
    if (!node) {
        ShowError(QStringLiteral("Not found situation for calculate"));
        return;
    }
    // The tree is written here, before the worker starts: the GUI thread paints from it while
    // the worker runs. The node-id map of this buffer files the results afterwards.
    PreflopSituationContext context = situationContext();
    QByteArray tree;
    try {
        GenPreflopTreeBuffer(context, node, tree);
    } catch (const std::bad_alloc&) {
        ShowError(CalculationText::kMemoryAllocation);
        return;
    }
    QByteArray request;
    QString refusal;
    if (!BuildMorvaskRequest(tree, {accuracy, mtype, saveFlops}, request, refusal)) {
        ShowError(refusal);
        return;
    }
    tree.clear();
    calculationFolder.clear();
    if (saveFlops == 1) {
        QString name;
        if (!AskFlopFolderName(name))
            return;
        // Without a name the flops go to the flop folder itself.
        calculationFolder = QDir(flopFolder).absoluteFilePath(name);
        if (!QDir().mkpath(calculationFolder)) {
            ShowError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(calculationFolder)));
            return;
        }
    }

    stopFlag = false;
    messageText.clear();
    calculationRequest = std::move(request);
    calculationStrategies.clear();
    QProgressDialog* dialog = WorkerDialog::NewProgressDialog(
        this, QStringLiteral("Calculate..."), [this] { StopCalculate(); }, [this] { PushHide(); });
    progressDialog = dialog;
    // Returns only once the worker has finished, even when the dialog was dismissed first.
    WorkerDialog::Run(new PreflopCalculateThread(this, node, PreflopCalculateThread::kLocalCalculate), *dialog,
                      &stopFlag);
    progressDialog = nullptr;
    stopFlag = true;
    calculationRequest.clear();

    if (!calculationStrategies.isEmpty()
        && !ReadPreflopStrategies(context.records.nodeIdMap, calculationStrategies.constData(),
                                  calculationStrategies.size()))
        messageText = CalculationText::kDownloadError;
    calculationStrategies.clear();
    if (!messageText.isEmpty())
        ShowOutcome(messageText);

    float everyHand[kPlayerCount][kComboCount];
    std::fill(&everyHand[0][0], &everyHand[0][0] + kPlayerCount * kComboCount, 1.0f);
    UpdateTree(root, everyHand);
    if (currentNode && currentNode->treeItem)
        ChooseTreeStrategy(currentNode->treeItem, 0);
}

// The request for cNode's tree was written by PushLocalCalculate; the strategies are filed
// by it too, once this has returned.
void PreflopWindow::LocalRunCalculate(GameNode* /*cNode*/)
{
    EngineProgram program = morvask;
    program.workingDirectory = calculationFolder;
    MorvaskRunner runner(program, MorvaskExchangeOptions(int(flopList.size())));
    runner.Run(calculationRequest, numCPU, progressDialog, stopFlag, calculationStrategies, messageText);
}

void PreflopWindow::StopCalculate()
{
    if (progressDialog)
        WorkerDialog::Stop(stopFlag, *progressDialog);
}

void PreflopWindow::PushHide()
{
    if (progressDialog)
        progressDialog->showMinimized();
}
