#pragma once

#include "model/cloud/CloudRequest.h"

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Situations": the situations the logged-in user keeps in the cloud, filtered by pack and
// by flop ranks; a chosen one is handed to the main window for download.
class SituationsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFilterColumns = 3;
    static constexpr int kRanks = 13;

    explicit SituationsWindow(QWidget* parent);

    QString login;
    QString accessToken;

signals:
    void DownloadSituation(int situation_id);

public slots:
    void PushRefresh();
    void PushDownload();
    // 0 with the records replaced, -1 when the request failed.
    int GetSituations();
    void DrawSituations();
    void ChooseSituationTable();
    void ChoosePackFilter(int index);
    void ChooseFlopFilter();
    void UpdateFlopCards();
    void SituationsDoubleClick(QTableWidgetItem* item);

public:
    QPushButton* refreshButton = nullptr;
    QComboBox* packBox = nullptr;
    QPushButton* downloadButton = nullptr;
    QPushButton* filterButtons[kFilterColumns][kRanks] = {};
    int chosenRows[kFilterColumns] = {-1, -1, -1};
    QTableWidget* table = nullptr;
    std::vector<Cloud::SituationRecord> records;
};
