#pragma once

#include <QWidget>

// The view of a group heading row: the Stylebook's plain header with its title and optional
// lines along the top and the bottom.
class QMGroupTableHeader : public QWidget {
public:
    explicit QMGroupTableHeader(const QString &title = QString(), QWidget *parent = nullptr);

    QString stringValue() const { return m_title; }
    void setStringValue(const QString &title);
    bool hasTopBorder() const { return m_top; }
    void setHasTopBorder(bool has);
    bool hasBottomBorder() const { return m_bottom; }
    void setHasBottomBorder(bool has);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_top = false;
    bool m_bottom = false;
};
