#pragma once

#include <QWidget>

class QLabel;
class SymbolView;

// The empty-state message: a symbol, a title and a centred, wrapping
// detail, in the light palette or (dark) the notch palette.
class EmptyHint : public QWidget
{
    Q_OBJECT
public:
    EmptyHint(const QString &symbol, const QString &title, const QString &detail, bool dark,
              QWidget *parent = nullptr);

    void setTexts(const QString &symbol, const QString &title, const QString &detail);
    QString title() const;
    QString detail() const;

private:
    SymbolView *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
};
