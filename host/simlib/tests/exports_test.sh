#!/usr/bin/env bash
# The simulation library exports every graph, chart and field drawing call and needs no Qt.
#   exports_test.sh LIBRARY
set -euo pipefail
lib=$1
calls=(Field_Draw Graph_Init Graph_Size Graph_Set_Grid Graph_Set_MinMax Graph_Set_Perspective
       Graph_Set_Ortho2D Graph_Clear Graph_Draw_Board Graph_Display Graph_Delete Set_Graphic_Type
       Set_Levels Chart_Init Chart_Set_Time_Step Chart_Size Chart_Add_Value Chart_Get_Val
       Chart_Get_Max_mid Chart_Clear Chart_Grid Chart_Draw Chart_Spectr_Draw Chart_Display
       Chart_Remove_Value Chart_Delete Graph_Set_Pixels Graph_Copy_Image Chart_Set_Pixels
       Chart_Copy_Image)
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }')
status=0
for call in "${calls[@]}"; do
    if ! grep -qx "$call" <<<"$exported"; then
        echo "not exported: $call" >&2
        status=1
    fi
done
# Only the C calls leave the library.
if grep -v -E '^(SIM_|Field_|Graph_|Chart_|Set_|Reset_Poly$)' <<<"$exported" | grep -q .; then
    echo "unexpected exports:" >&2
    grep -v -E '^(SIM_|Field_|Graph_|Chart_|Set_|Reset_Poly$)' <<<"$exported" >&2
    status=1
fi
if ldd "$lib" | grep -i 'libQt'; then
    echo "the library depends on Qt" >&2
    status=1
fi
exit $status
