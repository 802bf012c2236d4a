#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The cell of the device list's one column: the device's picture, its name and a two-state
// Connect / Disconnect button.
class QMWyrdlinkTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit QMWyrdlinkTableRowView(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QLabel *imageView() const { return m_imageView; }
    QPushButton *button() const { return m_button; }

private:
    QLabel *m_label = nullptr;
    QLabel *m_imageView = nullptr;
    QPushButton *m_button = nullptr;
};
