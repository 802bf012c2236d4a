#pragma once

#include <QScrollArea>

// A scroll view whose background takes the theme's second table row colour and whose
// vertical scroller is the dark one.
class QMScrollView : public QScrollArea {

public:
    explicit QMScrollView(QWidget *parent = nullptr);
};
