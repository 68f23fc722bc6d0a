#pragma once
// The names of the seven training periods, and the seven-name editor the day styles share.

#include <QFrame>
#include <QList>
#include <QStringList>

class QFormLayout;
class QLineEdit;

// Seven text edits, read and written as a list in edit order.
class TSevenNames {
public:
    void Build(QWidget *AParent, QFormLayout *ALayout, const QString &ALabel);
    // Items 0 to 6 into the edits; missing items leave an edit empty.
    void SetNames(const QStringList &ANames);
    QStringList Names() const;  // always seven, empty ones included
    QList<QLineEdit *> Edits;
};

class TframePlannerPeriods : public QFrame {
    Q_OBJECT
public:
    explicit TframePlannerPeriods(QWidget *AOwner = nullptr);

    QList<QLineEdit *> Edits() const { return FNames.Edits; }
    void SetStylePeriods(const QStringList &AStylePeriods);
    QStringList GetStylePeriods() const;

private:
    TSevenNames FNames;
};
