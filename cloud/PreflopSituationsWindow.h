#pragma once

#include "model/cloud/PreflopCloud.h"

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Preflop Situations": the preflop situations the logged-in user keeps in the cloud. A
// chosen one is handed to the main window for download; the user may also get a link to its
// solved flops, rename it or delete it. Every request is one blocking exchange with the
// account host.
class PreflopSituationsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreflopSituationsWindow(QWidget* parent);

    QString login;
    QString accessToken;

signals:
    void DownloadSituation(int situation_id);

public slots:
    // 0 with the records replaced, -1 when the request failed or brought no whole record.
    int GetSituations();
    void DrawSituations();
    void ChooseSituationTable();
    void PushRefresh();
    void PushDownload();
    void SituationsDoubleClick(QTableWidgetItem* item);
    void PushDownloadFlops();
    void PushRename();
    void PushDelete();
    void PushUrl(QString UrlHand);

public:
    QPushButton* refreshButton = nullptr;
    QPushButton* downloadFlopsButton = nullptr;
    QPushButton* renameButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* downloadButton = nullptr;
    QTableWidget* table = nullptr;
    std::vector<Cloud::PreflopSituationRecord> records;

private:
    // The record of the current row, or null.
    const Cloud::PreflopSituationRecord* currentRecord() const;
};
