/*
 * Two guards narrow a table cursor in their constructor and restore it in their destructor; a
 * separate function reads one parameter.
 */
#include "plan/PlanCursor.h"

#include "core/TfrmMain.h"

int BefundEbene()
{
    return frmMain && frmMain->tblParam2.Active() && !frmMain->tblParam2.IsEmpty()
               ? frmMain->tblParam2.FieldByName(QStringLiteral("BefundVorgabe")).AsInteger()
               : 0;
}

TSuchBereich::TSuchBereich(TTable& T, const QString& Index, const QVariantList& Schluessel)
    : Tabelle(T), AlterIndex(T.IndexFieldNames())
{
    TabelleOeffnen(T);
    if (T.IndexFieldNames() != Index)
        T.SetIndexFieldNames(Index);
    // Both bounds are the same key, so only rows equal to it stay; its values follow the field
    // order of Index.
    T.SetRange(Schluessel, Schluessel);
}

TSuchBereich::~TSuchBereich()
{
    // Destructors are noexcept by default, so an escaping error would terminate the program.
    try {
        Tabelle.CancelRange();
        if (Tabelle.IndexFieldNames() != AlterIndex)
            Tabelle.SetIndexFieldNames(AlterIndex);
    } catch (...) {
    }
}

TLoserBereich::TLoserBereich(TTable& T, const QVariantList& Von, const QVariantList& Bis)
    : Tabelle(T), Master(T.MasterSource()), Felder(T.MasterFields())
{
    T.SetMasterSource(nullptr);
    T.SetMasterFields(QString());
    T.SetRange(Von, Bis);
}

TLoserBereich::~TLoserBereich()
{
    try {
        // The range has to go before the link returns.
        Tabelle.CancelRange();
        Tabelle.SetMasterFields(Felder);
        Tabelle.SetMasterSource(Master);
    } catch (...) {
    }
}
