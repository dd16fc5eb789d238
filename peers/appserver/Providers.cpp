#include "peers/appserver/Providers.h"

namespace {

using T = TFieldType;

std::vector<TProviderDef> BuildCatalogue() {
    return {
        // Scratch provider: the client's SELECT with its parameters; the rows
        // of a read from one table can be changed and applied.
        {"DtsPTemporal", "", {}, "", {}, true, false},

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

        // ------------------------------------------------ attachment data module
        // Programs that own attachments in the company, for a user who may use it.
        {"SPrvdrVestrel",
         "SELECT DISTINCT r.PRO_CODI AS pro_codi, p.NOM_PROG AS nom_prog, r.RAD_TABL AS rad_tabl\n"
         "  FROM GN_RADJU r JOIN GN_PROGR p ON p.PRO_CODI = r.PRO_CODI\n"
         " WHERE r.COD_EMPR = :P_COD_EMPR\n"
         "   AND EXISTS (SELECT 1 FROM GN_UEMPR u WHERE u.COD_EMPR = r.COD_EMPR AND UPPER(u.COD_USUA) = UPPER(:P_COD_USUA))\n"
         " ORDER BY 1, 3",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_USUA", T::ftString}},
         "", {}, false, true},

        // The query-by-example dataset's empty employee query.
        {"SPrvdrGnInfoEmpty", "Select  cod_empr, cod_empl from  bi_emple where 1 = 0 ", {}, "", {}, true, true},

        // Files of a program node.
        {"SPrvdrGnAdjun",
         "SELECT a.COD_EMPR AS cod_empr, a.RAD_CONT AS rad_cont, a.ADJ_CONT AS adj_cont, a.ADJ_NOMB AS adj_nomb,\n"
         "       a.ADJ_GUID AS adj_guid, a.TIP_DOCU AS tip_docu\n"
         "  FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR AND r.RAD_CONT = a.RAD_CONT\n"
         " WHERE a.COD_EMPR = :P_COD_EMPR AND r.PRO_CODI = :P_COD_PROG\n"
         " ORDER BY a.RAD_CONT, a.ADJ_CONT",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_PROG", T::ftString}},
         "GN_ADJUN", {"COD_EMPR", "RAD_CONT", "ADJ_CONT"}},

        // One attachment group header.
        {"SPrvdrGnRadju",
         "SELECT COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA\n"
         "  FROM GN_RADJU WHERE COD_EMPR = :P_COD_EMPR AND RAD_CONT = :P_RAD_CONT",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_RAD_CONT", T::ftInteger}},
         "GN_RADJU", {"COD_EMPR", "RAD_CONT"}},

        // Employee documents (a direct load inserts one).
        {"SPrvdrBiEmpdo",
         "SELECT cod_empr, cod_empl, cod_docu, num_docu, fec_expe, pai_expe, dto_expe, mpi_expe, fec_venc, obs_erva,\n"
         "       act_usua, act_hora, act_esta, rmt_imag, IND_ENTR, LOC_EXPE, EST_DOCU, FOL_INIC, FOL_FINA\n"
         "  FROM BI_EMPDO",
         {}, "BI_EMPDO", {}},

        // A person's attachments: every file of the company's groups ...
        {"SPrvdrInfoAdjuntos",
         "SELECT a.COD_EMPR, a.RAD_CONT, a.ADJ_CONT, a.ADJ_NOMB, a.ADJ_GUID, r.RAD_TABL, r.PRO_CODI, p.NOM_PROG, a.TIP_DOCU\n"
         "  FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR AND r.RAD_CONT = a.RAD_CONT\n"
         "  LEFT JOIN GN_PROGR p ON p.PRO_CODI = r.PRO_CODI\n"
         " WHERE a.COD_EMPR = :P_COD_EMPR\n"
         "   AND EXISTS (SELECT 1 FROM GN_UEMPR u WHERE u.COD_EMPR = a.COD_EMPR AND UPPER(u.COD_USUA) = UPPER(:P_COD_USUA))\n"
         " ORDER BY a.RAD_CONT, a.ADJ_CONT",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_USUA", T::ftString}},
         "", {}, false, true},

        // ... and those the owner index (GN_IADJU) gives for the person.
        {"SPrvdrInfoIndexados",
         "SELECT a.COD_EMPR, a.RAD_CONT, a.ADJ_CONT, a.ADJ_NOMB, a.ADJ_GUID, r.RAD_TABL, r.PRO_CODI, p.NOM_PROG, a.TIP_DOCU\n"
         "  FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR AND r.RAD_CONT = a.RAD_CONT\n"
         "  LEFT JOIN GN_PROGR p ON p.PRO_CODI = r.PRO_CODI\n"
         " WHERE a.COD_EMPR = :P_COD_EMPR\n"
         "   AND EXISTS (SELECT 1 FROM GN_IADJU i WHERE i.COD_EMPR = a.COD_EMPR AND i.RAD_CONT = a.RAD_CONT\n"
         "                  AND i.KEY_INDX = :P_KEY_INDX)\n"
         "   AND EXISTS (SELECT 1 FROM GN_UEMPR u WHERE u.COD_EMPR = a.COD_EMPR AND UPPER(u.COD_USUA) = UPPER(:P_COD_USUA))\n"
         " ORDER BY a.RAD_CONT, a.ADJ_CONT",
         {{"P_COD_USUA", T::ftString}, {"P_KEY_INDX", T::ftFloat}, {"P_COD_EMPR", T::ftSmallint}},
         "", {}, false, true},

        // Selection groups, their requisitions and candidates.
        {"SPrvdrGnGrsel",
         "SELECT COD_GRSE AS cod_grse, DES_GRSE AS des_grse FROM GN_GRSEL WHERE COD_EMPR = :P_COD_EMPR\n"
         "   AND EXISTS (SELECT 1 FROM GN_UEMPR u WHERE u.COD_EMPR = GN_GRSEL.COD_EMPR AND UPPER(u.COD_USUA) = UPPER(:P_COD_USUA))\n"
         " ORDER BY 1",
         {{"P_COD_EMPR", T::ftInteger}, {"P_COD_USUA", T::ftString}},
         "", {}, false, true},
        {"SPrvdrSlReqpe",
         "SELECT COD_REQS AS cod_reqs, COD_CARP, NOM_CARG AS nom_carg FROM SL_REQPE\n"
         " WHERE COD_EMPR = :P_COD_EMPR AND COD_GRSE = :P_COD_GRSE\n"
         "   AND EXISTS (SELECT 1 FROM GN_UEMPR u WHERE u.COD_EMPR = SL_REQPE.COD_EMPR AND UPPER(u.COD_USUA) = UPPER(:P_COD_USUA))\n"
         " ORDER BY 1",
         {{"P_COD_EMPR", T::ftInteger}, {"P_COD_GRSE", T::ftString}, {"P_COD_USUA", T::ftString}},
         "", {}, false, true},
        {"SPrvdrSlIncoa",
         "SELECT i.COD_ASPI, e.NOM_EMPL AS nom_empl, e.APE_EMPL AS ape_empl\n"
         "  FROM SL_INCOA i LEFT JOIN RL_EMPLE e ON e.COD_EMPR = i.COD_EMPR AND e.COD_EMPL = i.COD_ASPI\n"
         " WHERE i.COD_EMPR = :P_COD_EMPR AND i.COD_GRSE = :P_COD_GRSE AND i.COD_REQS = :P_COD_REQS\n"
         " ORDER BY 1",
         {{"P_COD_EMPR", T::ftInteger}, {"P_COD_GRSE", T::ftString}, {"P_COD_REQS", T::ftString}},
         "", {}, false, true},

        // Requisitions filed in Orfeo (the module inserts rows).
        {"SPrvdrGnRpUsg",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, ADJ_GUID, COD_GRSE, COD_EMPR, COD_REQS, RQP_USGD, RAD_DOCU\n"
         "  FROM GN_RPUSG",
         {}, "GN_RPUSG", {}},

        // EnterOnline event types, their programs, files and document types.
        {"SPrvdrNmTeent",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, ADJ_GUID, COD_EMPR, IDE_EVEN, NMB_EVEN, COD_EVEN, NEG_EVEN, DES_EVEN\n"
         "  FROM NM_TEENT WHERE COD_EMPR = :P_COD_EMPR ORDER BY IDE_EVEN",
         {{"P_COD_EMPR", T::ftSmallint}},
         "NM_TEENT", {}},
        {"SPrvdrNmPteen",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, IDE_EVEN, COD_PROG FROM NM_PTEEN WHERE COD_EMPR = :P_COD_EMPR\n"
         " ORDER BY IDE_EVEN, COD_PROG",
         {{"P_COD_EMPR", T::ftSmallint}},
         "NM_PTEEN", {}},
        {"SPrvdrGnAdjunTipos",
         "SELECT a.COD_EMPR AS cod_empr, a.RAD_CONT AS rad_cont, a.ADJ_CONT AS adj_cont, a.ADJ_NOMB AS adj_nomb,\n"
         "       a.ADJ_GUID AS adj_guid, a.TIP_DOCU AS tip_docu\n"
         "  FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR AND r.RAD_CONT = a.RAD_CONT\n"
         " WHERE a.COD_EMPR = :P_COD_EMPR\n"
         "   AND r.PRO_CODI IN (SELECT COD_PROG FROM NM_PTEEN WHERE COD_EMPR = :P_COD_EMPR AND IDE_EVEN = :P_IDE_EVEN)\n"
         "   AND a.TIP_DOCU IN (SELECT COD_DOCU FROM NM_DDTEE WHERE COD_EMPR = :P_COD_EMPR AND IDE_EVEN = :P_IDE_EVEN)\n"
         " ORDER BY a.RAD_CONT, a.ADJ_CONT",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_IDE_EVEN", T::ftSmallint}},
         "GN_ADJUN", {"COD_EMPR", "RAD_CONT", "ADJ_CONT"}},
        {"SPrvdrBiDocum", "SELECT COD_DOCU, NOM_DOCU FROM BI_DOCUM WHERE COD_EMPR = :P_COD_EMPR ORDER BY COD_DOCU",
         {{"P_COD_EMPR", T::ftSmallint}}, "", {}, false, true},
        {"SPrvidrNmDdtee",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, IDE_EVEN, COD_DOCU FROM NM_DDTEE WHERE COD_EMPR = :P_COD_EMPR\n"
         " ORDER BY COD_DOCU",
         {{"P_COD_EMPR", T::ftSmallint}},
         "NM_DDTEE", {}},

        // ------------------------------------------------------------ DocuWare
        {"SPrvdrGnAsudk",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, CAS_CONT, ADJ_GUID, RMT_ASOC, USU_DOCU, COD_USUA, PAS_USDC,\n"
         "       USU_SISO, IND_ACTI\n"
         "  FROM GN_ASUDK WHERE COD_EMPR = :P_COD_EMPR AND UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:P_COD_USUA))",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_USUA", T::ftString}},
         "GN_ASUDK", {}},
        {"SPrvdrGnTidtl",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, CAS_CONT, RMT_TIPO, COD_DIVI, COD_RTIP, COD_TIPO, NOM_TIPO,\n"
         "       IND_ACTI, CON_FISI, CON_DIGI\n"
         "  FROM GN_TIDTL WHERE COD_EMPR = :P_COD_EMPR AND RMT_ASOC = :P_RMT_ASOC ORDER BY RMT_TIPO",
         {{"P_COD_EMPR", T::ftInteger}, {"P_RMT_ASOC", T::ftInteger}},
         "", {}, false, true},
        {"SPrvdrGnDtdtl",
         "SELECT COD_DIVI, NOM_DIVI FROM GN_DTDTL WHERE COD_EMPR = :P_COD_EMPR AND RMT_ASOC = :P_RMT_ASOC ORDER BY COD_DIVI",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_RMT_ASOC", T::ftInteger}},
         "", {}, false, true},

        // --------------------------------------------------------------- Orfeo
        // The filing request rows; the client's query (query by example) replaces the text.
        {"SPrvdrGnRgOrf", "Select * from GN_RGORF", {}, "", {}, true, true},
        {"SPrvdrOrfeo_trd_medios", "SELECT mrec_codi, mrec_desc FROM orfeo_trd_medios ORDER BY mrec_codi", {}, "", {}, false, true},
        {"SPrvdrOrfeo_trd_tiposrads", "SELECT sgd_trad_codigo, sgd_trad_descr FROM orfeo_trd_tiposrads ORDER BY sgd_trad_codigo",
         {}, "", {}, false, true},
        {"SPrvdrOrfeo_divipola_continentes", "SELECT id_cont, nombre_cont FROM orfeo_divipola_continentes ORDER BY id_cont",
         {}, "", {}, false, true},
        {"SPrvdrOrfeo_divipola_paises",
         "SELECT id_pais, id_cont, nombre_pais FROM orfeo_divipola_paises WHERE id_cont = :P_ID_CONT ORDER BY id_pais",
         {{"P_ID_CONT", T::ftFloat}}, "", {}, false, true},
        {"SPrvdrOrfeo_divipola_departamentos",
         "SELECT dpto_codi, dpto_nomb, id_cont, id_pais FROM orfeo_divipola_departamentos\n"
         " WHERE id_cont = :P_ID_CONT AND id_pais = :P_ID_PAIS ORDER BY dpto_codi",
         {{"P_ID_CONT", T::ftFloat}, {"P_ID_PAIS", T::ftFloat}}, "", {}, false, true},
        {"SPrvdrOrfeo_divipola_externos",
         "SELECT id_cont, nombre_cont, id_pais, nombre_pais, dpto_codi, dpto_nomb, muni_codi, muni_nomb, activa\n"
         "  FROM orfeo_divipola_externos\n"
         " WHERE id_cont = :P_ID_CONT AND id_pais = :P_ID_PAIS AND dpto_codi = :P_DPTO_CODI ORDER BY muni_codi",
         {{"P_ID_CONT", T::ftFloat}, {"P_ID_PAIS", T::ftFloat}, {"P_DPTO_CODI", T::ftFloat}}, "", {}, false, true},
        {"SPrvdrorfeo_trd_dependencias",
         "SELECT depe_codi, depe_nomb, dep_sigla, depe_codi_padre, dep_direccion, depe_estado FROM orfeo_trd_dependencias\n"
         " ORDER BY depe_codi",
         {}, "", {}, false, true},
        {"SPrvdrOrfeo_trd_series",
         "SELECT r.sgd_mrd_codigo, s.sgd_srd_codigo, s.sgd_srd_descrip\n"
         "  FROM orfeo_trd_relaciones r JOIN orfeo_trd_series s ON s.sgd_srd_codigo = r.sgd_srd_codigo\n"
         " WHERE r.depe_codi = :P_DEPE_CODI ORDER BY s.sgd_srd_codigo",
         {{"P_DEPE_CODI", T::ftFloat}}, "", {}, false, true},
        {"SPrvdrOrfeo_trd_relaciones",
         "SELECT sgd_mrd_codigo, depe_codi, sgd_srd_codigo, sgd_sbrd_version, sgd_tprd_version FROM orfeo_trd_relaciones\n"
         " WHERE depe_codi = :P_DEPE_CODI ORDER BY sgd_mrd_codigo",
         {{"P_DEPE_CODI", T::ftFloat}}, "", {}, false, true},
        {"SPrvdrOrfeo_trd_externos",
         "SELECT sgd_mrd_codigo, depe_codi, depe_nomb, dep_sigla, depe_estado, sgd_srd_codigo, sgd_srd_descrip, sgd_sbrd_codigo,\n"
         "       sgd_sbrd_descrip, sgd_tpr_codigo, sgd_tpr_descrip\n"
         "  FROM orfeo_trd_externos WHERE sgd_mrd_codigo = :P_SGD_MRD_CODIGO ORDER BY sgd_sbrd_codigo, sgd_tpr_codigo",
         {{"P_SGD_MRD_CODIGO", T::ftFloat}}, "", {}, false, true},
        // --------------------------------------------------------------- SADDA
        {"SPrvdrGnDesad",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, CAS_CONT, ADJ_GUID, COD_DEPA, NOM_DEPA, IND_ACTI\n"
         "  FROM GN_DESAD WHERE COD_EMPR = :P_COD_EMPR ORDER BY COD_DEPA",
         {{"P_COD_EMPR", T::ftSmallint}},
         "", {}, false, true},
        {"SPrvdrGnRsdsa",
         "SELECT r.ACT_USUA, r.ACT_HORA, r.ACT_ESTA, r.COD_EMPR, r.CAS_CONT, r.ADJ_GUID, r.COD_SEDC, r.COD_SUDC,\n"
         "       r.COD_DOCU, r.NOM_SEDC, r.NOM_SUDC, d.NOM_DOCU AS nom_docu\n"
         "  FROM GN_RSDSA r LEFT JOIN BI_DOCUM d ON d.COD_EMPR = r.COD_EMPR AND d.COD_DOCU = r.COD_DOCU\n"
         " WHERE r.COD_EMPR = :P_COD_EMPR AND r.COD_DOCU = :P_COD_DOCU",
         {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_DOCU", T::ftInteger}},
         "", {}, false, true},
        // The log tables' layouts (the module never writes them).
        {"SPrvdrGnLgsad",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, CAS_CONT, ADJ_GUID, RMT_LOGE, SID_RESP, COD_RESP, MEN_RESP,\n"
         "       IDF_SADA, COD_DEPA, COD_SEDC, COD_SUDC, COD_DOCU, COD_USUA, NOM_FILE, FEC_TRAN, IND_REIN, RMT_LGRE,\n"
         "       COD_EMPL, COD_RETO\n"
         "  FROM GN_LGSAD WHERE 1 = 0",
         {}, "", {}, false, true},

        // ---------------------------------------------------------- EnterOnline
        {"SPrvdrGnLgent",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, ADJ_GUID, COD_EMPR, RMT_LOGE, COD_EMPL, IDE_EVEN, NOM_FILE,\n"
         "       COD_RETO, MEN_RESP, IDE_MESS, INS_TIME, EXP_TIME, POP_RCPT, OBS_ERVA, IDE_TRAN, RES_ENTO, COD_RENT,\n"
         "       FEC_RENT, MEN_CLLB\n"
         "  FROM GN_LGENT WHERE 1 = 0",
         {}, "", {}, false, true},

        // --------------------------------------------------------------- notes
        {"DtsPGnNotas",
         "SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, TEM_NOTA, PRI_ALER,\n"
         "       COR_ALER, USU_NOTA, USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2, DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA,\n"
         "       LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA\n"
         "  FROM GN_NOTAS WHERE 1 = 0",
         {}, "GN_NOTAS", {"FOR_NOTA", "RMT_NOTA"}, true},
        {"DtsPExiste", "SELECT COUNT(FOR_NOTA) AS EXISTE FROM GN_NOTAS WHERE 1 = 0", {}, "", {}, true, true},
        {"DtsPGnUsuar", "select cod_usua,nom_usua from gn_usuar", {}, "", {}, true, true},
        {"DtsPGnConot", "SELECT * FROM GN_CONOT WHERE FOR_NOTA = :FOR_NOTA AND RMT_NOTA = :RMT_NOTA",
         {{"FOR_NOTA", T::ftString}, {"RMT_NOTA", T::ftInteger}}, "GN_CONOT", {}, true},
        {"DtsPGnNfile",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE FROM GN_NFILE WHERE 1 = 0",
         {}, "GN_NFILE", {"FOR_NOTA", "RMT_NOTA", "RUT_FILE"}, true},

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

// Gives access to the shared vector while BuildCatalogue stays private to this source file. The
// first call pays for building the strings; later calls hand back the same object. The vector is
// const and keeps its size from then on, which is what lets FindProvider give out element
// addresses: growing or shrinking it at run time could move the storage and leave those pointers
// dangling. A new provider therefore belongs in the table of BuildCatalogue, not in a vector
// changed later. Callers own nothing and have nothing to free.
const std::vector<TProviderDef>& ProviderCatalogue() {
    // A static local is initialised when control first reaches it, and C++ makes other threads
    // wait until that has finished, so BuildCatalogue completes once even if several threads ask
    // at the same moment. Building on demand also removes any dependence on the order in which
    // static objects of different source files are constructed: one of them may call FindProvider
    // during start-up and still see the full table. If building throws, for instance for lack of
    // memory, the variable counts as uninitialised and the next call tries again. Later reads need
    // no lock, since nothing changes the vector.
    static const std::vector<TProviderDef> catalogue = BuildCatalogue();
    // Returning a reference spares each call a copy of the whole table. A caller that stores the
    // result with plain auto instead of const auto& makes such a copy after all, and its elements
    // have other addresses than the ones FindProvider returns, so comparing entry pointers between
    // the two would not match.
    return catalogue;
}

// Turns a provider name into the address of its entry, or null when there is none. Asking for
// "sprvdrgnwebse" or "SPRVDRGNWEBSE" gives the same pointer as "SPrvdrGnWebse", so the entry's own
// name field is the uniform spelling to use as a key or in a message. The result points into the
// catalogue's storage: it must not be deleted, and it may be kept without copying the entry. The
// search is a walk from the top, so its cost grows with the table; SPrvdrGnWebse, the last entry,
// is compared after all the others.
const TProviderDef* FindProvider(const QString& name) {
    // The loop variable has to be a reference: with a copy, &p would be the address of a local
    // object that is gone once the function returns. The first match wins, so a second entry whose
    // name differs from an earlier one only in case could never be reached, and nothing reports
    // it. Apart from case the comparison is exact. Blanks around a name are not trimmed, and
    // SPrvidrNmDdtee is found only with precisely those letters, so changing the spelling of an
    // entry cuts off clients that ask for the old one.
    for (const TProviderDef& p : ProviderCatalogue())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    // An unknown name is an ordinary result here, not an exception, so the caller has to test the
    // pointer before using it and decide what to report. An empty name also ends here, because no
    // entry has an empty name.
    return nullptr;
}
