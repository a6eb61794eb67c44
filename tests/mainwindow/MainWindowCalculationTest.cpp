#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"

#include <QProgressDialog>

TEST_F(TableWindowTest, StopRaisesTheFlagOfItsOwnDialogOnly)
{
    TableWindow& table = start();
    table.StopCalculate();   // no dialog: nothing to stop
    EXPECT_FALSE(table.stopCalculation);

    QProgressDialog calculation;
    QProgressDialog aggregation;
    table.progressDialog = &calculation;
    table.aggregationDialog = &aggregation;
    table.StopCalculate();
    EXPECT_TRUE(table.stopCalculation);
    EXPECT_FALSE(table.stopAggregation);
    EXPECT_EQ(calculation.windowTitle(), "Stopped..");
    table.StopAggregate();
    EXPECT_TRUE(table.stopAggregation);
    EXPECT_EQ(aggregation.windowTitle(), "Stopped..");
    table.progressDialog = nullptr;
    table.aggregationDialog = nullptr;
}
