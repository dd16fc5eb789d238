#include "Providers.h"

namespace {

using T = TFieldType;

std::vector<TProviderDef> BuildCatalogue() {
    return {
        // Scratch provider: the client's SELECT with its parameters.
        {"DtsPTemporal", "", {}, "", {}, true, true},

        // The current company's row.
        {"DtsGnEmpre",
         "SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR\n"
         "  FROM GN_EMPRE\n"
         " WHERE COD_EMPR = :PSM_COD_EMPR",
         {{"PSM_COD_EMPR", T::ftSmallint}},
         "GN_EMPRE",
         {"COD_EMPR"}},

        // Companies of a user.
        {"DtsPGnUempr", "select * from gn_uempr where cod_usua  = :P_COD_USUA", {{"P_COD_USUA", T::ftString}},
         "GN_UEMPR", {"COD_USUA", "COD_EMPR"}, true},

        // Key columns of a table, in key order.
        {"SPrvdrGnVKeys",
         "SELECT p.name AS COLUMN_NAME, m.name AS TABLE_NAME\n"
         "  FROM sqlite_master m, pragma_table_info(m.name) p\n"
         " WHERE m.type = 'table' AND UPPER(m.name) = UPPER(:P_TABLE_NAME) AND p.pk > 0\n"
         " ORDER BY p.pk",
         {{"P_TABLE_NAME", T::ftString}},
         "",
         {},
         false,
         true},

        // Service addresses of a company.
        {"SPrvdrGnWebse",
         "SELECT * FROM GN_WEBSE WHERE COD_EMPR = :P_COD_EMPR AND TIP_SERV = :P_TIP_SERV",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_TIP_SERV", T::ftString}},
         "GN_WEBSE",
         {"COD_EMPR", "TIP_SERV"},
         true},
    };
}

}  // namespace

const std::vector<TProviderDef>& ProviderCatalogue() {
    static const std::vector<TProviderDef> catalogue = BuildCatalogue();
    return catalogue;
}

const TProviderDef* FindProvider(const QString& name) {
    for (const TProviderDef& p : ProviderCatalogue())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}
