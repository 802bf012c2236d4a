#pragma once

#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

class QMArgumentList;
class QMenu;

// One token of the argument strip: a blue rounded label with the argument's name. Dragging it
// reorders the strip; with more than one allowed type it carries a small triangle and a click
// opens the menu of those types.
class QMArgumentView : public QWidget {
public:
    explicit QMArgumentView(QMArgumentList *list);

    const QString &argumentIdentifier() const { return m_identifier; }
    void setArgumentIdentifier(const QString &identifier);
    const std::vector<int> &types() const { return m_types; }
    void setTypes(const std::vector<int> &types);
    // The token's opacity: a dragged token stays behind at 0.2 and is drawn dimmed.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    double alternativePartWidth() const { return m_types.size() > 1 ? 10 : 0; }
    double tokenWidth() const;
    QRectF moveRect() const;
    QRectF alternativeRect() const;
    static QFont labelFont();
    static QString titleOfType(int type);

    // The menu "Alternatives" of the allowed types; the last one shown, for tests.
    QMenu *makeTypeMenu();
    QMenu *typeMenu() const { return m_menu; }
    void showTypeMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startDrag();

    QMArgumentList *m_list;
    QString m_identifier;
    std::vector<int> m_types;
    double m_alpha = 1;
    QPointF m_pressPosition;
    bool m_pressed = false;
    QPointF m_hover{-1, -1};
    QMenu *m_menu = nullptr;
};
