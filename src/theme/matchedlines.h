#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ElidedLabel;
class QWidget;

// Wrapping labels that sit side by side (captions of cards or columns in a
// row) take as many lines each as the one that needs most, so what comes
// under them stays in one row. Matched again whenever the container is laid
// out or resized.
class MatchedLines : public QObject
{
public:
    MatchedLines(QWidget *container, QList<ElidedLabel *> labels);
    void match();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<ElidedLabel>> m_labels;
};
