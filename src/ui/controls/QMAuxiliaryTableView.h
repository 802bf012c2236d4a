#pragma once

#include <QTableView>

// The plain table of small lists in sheets and popovers: no grid, no focus ring.
class QMAuxiliaryTableView : public QTableView {
    Q_OBJECT

public:
    explicit QMAuxiliaryTableView(QWidget *parent = nullptr);
};
