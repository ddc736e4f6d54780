#pragma once
// A drop-down list bound to one field by value: each entry has a text and
// the value it writes, so lists whose values are not their positions
// ("Privat" 0, "0% Bonus" 50, ...) and lookups into another table's rows
// show the field's value as its entry. A value without an entry shows no
// entry and stays in the field until the user chooses one.
#include "platform/engine/TDataSource.h"

#include <QComboBox>
#include <QVariant>

class TDBWertListe : public QComboBox {
public:
    explicit TDBWertListe(QWidget* Parent = nullptr);
    ~TDBWertListe() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* Value) { Link.SetDataSource(Value); }
    QString DataField() const { return Link.FieldName(); }
    void SetDataField(const QString& Value) { Link.SetFieldName(Value); }
    TField* Field() const { return Link.Field(); }

    // Replaces the entries and shows the field's value among them.
    void SetEintraege(const QList<std::pair<QString, QVariant>>& Eintraege);
    // The entries from the rows of a data set: the text of one field, the
    // value of another, in the data set's order, without moving its cursor.
    void EintraegeAus(TDataSet& Tabelle, const QString& TextFeld, const QString& WertFeld);
    // A choice of the user: edit mode first; a refusal shows the field again.
    void Choose(int Index);
    // A stored value (an invalid QVariant: an empty field) that the field's
    // reader takes as another entry's value is shown as that entry; the
    // field keeps its value until the user chooses.
    void ZeigeAls(const QVariant& Gespeichert, const QVariant& Eintrag);

private:
    void DataChange();
    void UpdateData();
    TFieldDataLink Link;
    QList<std::pair<QVariant, QVariant>> Gleichwertig;
};
