#pragma once
// The application server's named providers. Adding one is one entry in the
// table of Providers.cpp:
//   {"SPrvdrGnUsuar", "SELECT ... WHERE COD_USUA = :P_COD_USUA",
//    {{"P_COD_USUA", TFieldType::ftString}}, "GN_USUAR", {"COD_USUA"}},
// Fields of a provider entry:
//   name                the provider name clients open
//   sql                 one SELECT with named parameters (":P_X")
//   params              declared parameter types (by name; others are ftUnknown)
//   mainTable           the table ApplyUpdates writes ("" = nothing to write)
//   keyFields           the columns that locate a row (empty = the table's primary key)
//   acceptsCommandText  the client's command text replaces `sql` (still one read-only SELECT); with
//                       no mainTable, the rows of a read from one table are written to it
//   readOnly            ApplyUpdates is refused
#include "remote/DataPacket.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TProviderParam {
    QString name;
    TFieldType type = TFieldType::ftUnknown;
};

struct TProviderDef {
    QString name;
    QString sql;
    std::vector<TProviderParam> params;
    QString mainTable;
    QStringList keyFields;
    bool acceptsCommandText = false;
    bool readOnly = false;
};

// The catalogue; names compare without regard to case.
const std::vector<TProviderDef>& ProviderCatalogue();
const TProviderDef* FindProvider(const QString& name);
