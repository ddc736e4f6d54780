/*
 * Keeps a combo box and a data field in step by comparing the field's value with the data of the
 * entries. DataChange carries the field into the box; a user's choice goes through Choose, which
 * makes the link call UpdateData to write the entry's value. Filling the list only selects again
 * and writes nothing to the field.
 */
#include "core/TDBWertListe.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DataAware.h"
#include "platform/engine/TField.h"

#include <cmath>

namespace {
// Numbers compare by value across types, so the text "50" matches 50.0; if either side is no
// number, the texts decide.
bool GleicherWert(const QVariant& A, const QVariant& B)
{
    bool ZahlA = false, ZahlB = false;
    const double a = A.toDouble(&ZahlA), b = B.toDouble(&ZahlB);
    if (ZahlA && ZahlB)
        return std::abs(a - b) < 1e-9;
    return A.toString() == B.toString();
}
}  // namespace

TDBWertListe::TDBWertListe(QWidget* Parent) : QComboBox(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    setEditable(false);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    connect(this, &QComboBox::activated, this, [this](int Index) { AtControlEdge([&] { Choose(Index); }); });
}

TDBWertListe::~TDBWertListe()
{
    // Gleichwertig is destroyed before Link, so a handler called during the link's own teardown
    // would search a list already gone.
    Link.OnDataChange = nullptr;
    Link.OnUpdateData = nullptr;
    Link.OnActiveChange = nullptr;
}

void TDBWertListe::SetEintraege(const QList<std::pair<QString, QVariant>>& Eintraege)
{
    clear();
    for (const auto& [Text, Wert] : Eintraege)
        addItem(Text, Wert);
    DataChange();
}

void TDBWertListe::EintraegeAus(TDataSet& Tabelle, const QString& TextFeld, const QString& WertFeld)
{
    QList<std::pair<QString, QVariant>> Eintraege;
    if (Tabelle.Active()) {
        const TField& Text = Tabelle.FieldByName(TextFeld);
        const TField& Wert = Tabelle.FieldByName(WertFeld);
        Tabelle.VisitRows(0, Tabelle.RecordCount(), [&](int) { Eintraege.append({Text.Text(), Wert.Value()}); });
    }
    SetEintraege(Eintraege);
}

void TDBWertListe::ZeigeAls(const QVariant& Gespeichert, const QVariant& Eintrag)
{
    Gleichwertig.append({Gespeichert, Eintrag});
    DataChange();
}

void TDBWertListe::DataChange()
{
    const TField* F = Field();
    int Index = -1;
    if (F) {
        QVariant Wert = F->IsNull() ? QVariant() : F->Value();
        // The first match wins and its result is not looked up again. After ZeigeAls(QVariant(),
        // 0) an empty field is shown as the entry with value 0.
        for (const auto& [Gespeichert, Eintrag] : Gleichwertig)
            if (Gespeichert.isValid() == Wert.isValid() && (!Wert.isValid() || GleicherWert(Gespeichert, Wert))) {
                Wert = Eintrag;
                break;
            }
        if (Wert.isValid())
            for (int i = 0; i < count() && Index < 0; ++i)
                if (GleicherWert(itemData(i), Wert))
                    Index = i;
    }
    setCurrentIndex(Index);
}

void TDBWertListe::UpdateData()
{
    TField* F = Field();
    if (F && currentIndex() >= 0)
        F->SetValue(itemData(currentIndex()));
}

void TDBWertListe::Choose(int Index)
{
    if (!Link.Edit()) {
        DataChange();
        return;
    }
    // Set after Edit, because a DataChange during that call would put the old entry back, and
    // UpdateData takes its value from the current index.
    setCurrentIndex(Index);
    Link.Modified();
    Link.UpdateRecord();
}
