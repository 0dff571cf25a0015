// Stand-in until the story dialogs land: no level has a conversation.
#include "StoryDialog.h"

CDialog* pDialog;

int CDialog::StartIntro() { return 0; }
int CDialog::StartWon() { return 0; }
