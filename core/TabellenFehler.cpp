#include "core/TabellenFehler.h"

#include "platform/engine/TTable.h"

#include <QFileInfo>

void TabelleOeffnen(TDataSet& DataSet)
{
    try {
        DataSet.Open();
    } catch (const ETabelleNichtGeoeffnet&) {
        throw;
    } catch (const EDatabaseError& Error) {
        throw ETabelleNichtGeoeffnet(QFileInfo(DataSet.DisplayName()).fileName(), QString::fromUtf8(Error.what()),
                                     Error.Kind());
    } catch (const std::exception& Error) {
        throw ETabelleNichtGeoeffnet(QFileInfo(DataSet.DisplayName()).fileName(), QString::fromUtf8(Error.what()),
                                     TDbErrorKind::General);
    }
}
