// Stand-in until the menu scenes land: the element search the menu
// handler's dummies use.
#include "Menu2D.h"

#include <cstdio>
#include <cstring>

#include "MainMenu.h"
#include "StringUtil.h"

CMenu2D* pMenu;
CHowTo* pHowTo;

namespace {
char szFindName[260];
DWORD dwFindNext;
} // namespace

tagELEMENT* CMenu2D::FindElement(const char* szName)
{
    if (szName) {
        StrCopy(szFindName, szName);
        dwFindNext = 0;
    }
    if (!pMenu || !pMenu->pElements)
        return nullptr;
    for (; dwFindNext < pMenu->nElements; ++dwFindNext) {
        tagELEMENT& e = pMenu->pElements[dwFindNext];
        if (StrICmp(e.szAction, szFindName) == 0) {
            ++dwFindNext;
            return &e;
        }
    }
    return nullptr;
}

int CMenu2D::Load(DWORD dwKind, const char* szPath, const char* szName)
{
    if (!CLevel2D::Load(dwKind, szPath, szName))
        return 0;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        const char* p = strrchr(e.szName, '2');
        if (!p)
            p = strrchr(e.szName, '1');
        if (!p)
            p = strrchr(e.szName, '0');
        int n = 0;
        if (p && sscanf(p, "%d", &n) == 1)
            e.iMenuKind = n + 1;
        e.szDisplayName[0] = 0;
        OnMenuElement(&e, MENU_INIT);
    }
    return 1;
}

int CHowTo::Load(DWORD dwKind, const char* szPath, const char* szName)
{
    dwPage = nPages = 0;
    if (!CMenu2D::Load(dwKind, szPath, szName))
        return 0;
    for (DWORD i = 0; i < nElements; ++i) {
        if (strstr(pElements[i].szName, "_picture"))
            ++nPages;
    }
    return 1;
}
