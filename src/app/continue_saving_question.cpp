/*
 * Button handlers of the continue-saving question, each closing the form with its result.
 */
#include "app/continue_saving_question.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

void TF_ContSaving::B_JustSaveClick() { close_with(mr_cancel); }

void TF_ContSaving::B_KeepSavingClick() { close_with(mr_ok); }

}  // namespace brinmar
