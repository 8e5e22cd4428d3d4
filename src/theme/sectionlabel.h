#pragma once

#include <QLabel>

// An upper-cased caption: 11.5 px medium, tracking 0.3, DS.faint.
class SectionLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
    void setSectionText(const QString &text);
};
