// Stand-in until the scene map lands.
#include "Map2D.h"

CMap2D* pMap;

void CMap2D::EnterView()
{
    if (bViewSwapped)
        return;
    SavedView = cv;
    bViewSwapped = 1;
}

void CMap2D::LeaveView()
{
    if (!bViewSwapped)
        return;
    cv = SavedView;
    bViewSwapped = 0;
}
