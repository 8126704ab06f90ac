/* QorEMABRD32: equivalent circuit and transient solver of PCB interconnect, and the quasi-static
 * field of the simulated copper.
 *
 * Units at this boundary:
 *   - x, y and trace widths: kernel units of 10 nm, displaced so that the centre of the trace
 *     extents is the origin (1e-8 m per unit);
 *   - z: height above the bottom of the layer sandwich in thousandths of an inch (25.4 um);
 *   - board parameters: metres, ohm metres, relative permittivity;
 *   - arc angles: whole degrees, counter-clockwise, 0 <= sweep < 360;
 *   - times in seconds, voltages in volts, R in ohms, L in henries, C in farads;
 *   - field cell sizes in metres, probe positions in pixels of the graph window.
 *
 * Handles are positive 32-bit integers; 0 means failure. No call throws or aborts on a bad
 * argument: unknown handles, non-finite or non-positive values where a positive one is needed
 * return the failure result (0, or 0.0 for value queries).
 *
 * Library-wide state (there are no circuit arguments to these): the board parameters and board
 * size set before a circuit is created, and the current field, probe and field type. Several
 * circuits may exist at once; the field follows the circuit last given to Field_Size.
 */
#ifndef QOR_SIMLIB_SIMLIB_H
#define QOR_SIMLIB_SIMLIB_H

#include <stdint.h>

#include "qor/platform/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Board (library-wide; taken by SIM_Build_Equivalent) ---- */
QOR_API int32_t SIM_Set_Board_Parametrs(double relPermittivity, double resistivityOhmM,
                                        double copperThicknessM, double boardThicknessM);
QOR_API int32_t SIM_Set_Board_Size(double x1, double y1, double x2, double y2);

/* ---- Circuit building ---- */
QOR_API int32_t SIM_Create_Super_Node(void);
QOR_API int32_t SIM_Add_Line_Seg(int32_t circuit, double x1, double y1, double x2, double y2,
                                 double width, double z);
/* The arc runs from (x1, y1) to (x2, y2); startAngleDeg is the direction from the centre to the
 * end point at which the counter-clockwise sweep starts (either of the two). */
QOR_API int32_t SIM_Add_Arc_Seg(int32_t circuit, double x1, double y1, double x2, double y2,
                                int32_t startAngleDeg, int32_t sweepDeg, double width, double z);

/* Sources: an ideal generator behind the series ROut and LOut, COut from the point to the return
 * plane. Results are source handles. */
QOR_API int32_t SIM_Add_Voltage_Pulse(int32_t circuit, double x, double y, double vMin, double vMax,
                                      double tRise, double tHigh, double tFall, double tLow,
                                      double rOut, double lOut, double cOut);
QOR_API int32_t SIM_Add_Voltage_Sine(int32_t circuit, double x, double y, double vMin, double vMax,
                                     double freq, double tPhase, double rOut, double lOut,
                                     double cOut);
QOR_API int32_t SIM_Add_Voltage_Constant(int32_t circuit, double x, double y, double vMax,
                                         double rOut, double lOut, double cOut);
/* Piecewise-linear source whose voltage the caller sets before each step. */
QOR_API int32_t SIM_Add_Voltage_Source(int32_t circuit, double x, double y, double rOut,
                                       double lOut, double cOut);
QOR_API int32_t SIM_Add_Gnd(int32_t circuit, double x, double y);
/* Receiver: the point, through LIn, loaded by RIn parallel CIn to the return plane (RIn <= 0:
 * no resistive load). */
QOR_API int32_t SIM_Add_Input_Node(int32_t circuit, double x, double y, double rIn, double lIn,
                                   double cIn);
QOR_API int32_t SIM_Add_View(int32_t circuit, double x, double y);
QOR_API int32_t SIM_Add_View_Voltage(int32_t circuit, int32_t source);

/* Copper areas: one polygon per triangle (three points), linked to the copper at given points. */
QOR_API int32_t SIM_Add_Polygon(int32_t circuit, double z);
QOR_API int32_t SIM_Add_Point_To_Polygon(int32_t circuit, int32_t polygon, double x, double y);
QOR_API int32_t SIM_Add_Point_Link_Polygon(int32_t circuit, int32_t polygon, double x, double y);

QOR_API int32_t SIM_Build_Equivalent(int32_t circuit);
QOR_API int32_t SIM_Delete_Super_Node(int32_t circuit);

/* ---- Run ---- */
QOR_API int32_t SIM_Calc_Set_Time_Step(int32_t circuit, double stepS);
/* Resets the run; the next SIM_Calc_Sim_Step gives the operating point at t = 0, each further one
 * advances by the time step. May be called again on a circuit that was already stepped. */
QOR_API int32_t SIM_Calc_Init(int32_t circuit);
QOR_API int32_t SIM_Set_Voltage_Source(int32_t circuit, int32_t source, double voltage);
QOR_API int32_t SIM_Calc_Sim_Step(int32_t circuit);
/* quantity 1: the view's voltage in volts (the only quantity defined). */
QOR_API double SIM_Get_View(int32_t circuit, int32_t view, int32_t quantity);

/* Writes the built equivalent circuit as a SPICE netlist (PWL sources carry the voltages set so
 * far). 1 on success. */
QOR_API int32_t SIM_Export_Netlist(int32_t circuit, const char* path);

/* ---- Field (library-wide current field) ---- */
/* field: 0 Hz [A/m], 1 |E| [V/m], 2 |A| [Wb/m], 3 Fi [V], on a plane 1 mm above the board.
 * Field_Size lays a square grid of cells of cellM around the board size given (else around the
 * circuit's copper) and binds the field to the circuit; Field_Calc evaluates it from the
 * circuit's present step (0 before the first step). Field_Get_Max gives the largest magnitude
 * over the grid, Field_Get_Max_mid the largest 3 x 3-cell mean (a steadier scale). The graph
 * type argument does not change the values. Set_Field_Zond takes pixels of the graph window;
 * until a graph window is bound, one pixel is one grid cell from the grid's top-left corner.
 * Set_Poly / Reset_Poly include or leave out the charge of the copper areas. */
QOR_API int32_t Field_Size(int32_t circuit, double cellM);
QOR_API int32_t Field_Calc(void);
QOR_API double Field_Get_Value(int32_t field);
QOR_API double Field_Get_Max(int32_t field, int32_t graphType);
QOR_API double Field_Get_Max_mid(int32_t field, int32_t graphType);
QOR_API int32_t Field_Delete(void);
QOR_API int32_t Set_Field_Zond(int32_t xPixel, int32_t yPixel);
QOR_API int32_t Set_Field_Type(int32_t field);
QOR_API int32_t Set_Poly(void);
QOR_API int32_t Reset_Poly(void);

/* ---- Graph: one picture of the current field (library-wide) ----
 * The library draws into pictures it owns: 32-bit pixels 0xAARRGGBB (QImage::Format_ARGB32),
 * rows from the top. Graph_Init binds the graph to a window (any non-zero number the caller
 * chooses) with a 400 x 400 picture; Graph_Set_Pixels gives the window's size. Drawing goes into
 * a working picture; Graph_Display hands it over, and Graph_Copy_Image copies the picture handed
 * over last into the caller's buffer of width x height pixels (1 when the sizes match).
 * Graph_Size gives the view in library units (x, y as above): the view is fitted into the
 * picture with its aspect kept and centred, and probe pixels (Set_Field_Zond) map through it.
 * Graph types (Set_Graphic_Type): 0 colour map, 1 isolines at Set_Levels levels, 2 field
 * direction arrows (E and A only; Field_Draw refuses Hz and Fi), 3 polar plot of the field on a
 * circle around the view centre, 4 surface in perspective (Graph_Set_Perspective; flat with
 * Graph_Set_Ortho2D). Graph_Set_Grid gives display-grid squares per field cell (1..10).
 * Graph_Set_MinMax gives the value range; equal limits (as after Graph_Set_MinMax(0, 0)) use the
 * field's own extent. A field that is zero everywhere draws nothing. Graph_Draw_Board draws the
 * circuit's copper. Every call returns 1, or 0 when refused (no graph bound, a value out of
 * range or not finite; nothing changes then). */
QOR_API int32_t Graph_Init(int32_t window);
QOR_API int32_t Graph_Size(double x1, double y1, double x2, double y2);
QOR_API int32_t Graph_Set_Grid(int32_t grid);
QOR_API int32_t Graph_Set_MinMax(double low, double high);
QOR_API int32_t Graph_Set_Perspective(void);
QOR_API int32_t Graph_Set_Ortho2D(void);
QOR_API int32_t Graph_Clear(void);
QOR_API int32_t Field_Draw(void);
QOR_API int32_t Graph_Draw_Board(int32_t circuit);
QOR_API int32_t Graph_Display(void);
QOR_API int32_t Graph_Delete(void);
QOR_API int32_t Set_Graphic_Type(int32_t graphType);
QOR_API int32_t Set_Levels(int32_t levels);
QOR_API int32_t Graph_Set_Pixels(int32_t width, int32_t height);
QOR_API int32_t Graph_Copy_Image(uint32_t* pixels, int32_t width, int32_t height);

/* ---- Chart: the probe history in time or as its spectrum (library-wide) ----
 * Chart_Add_Value appends one value per field (0..3) and step to the history, which starts at
 * t = 0 with the step of Chart_Set_Time_Step; Chart_Remove_Value empties it. Chart_Draw draws
 * the history of the current field (Set_Field_Type) over Chart_Size's t1..t2 (s) and low..high;
 * Chart_Spectr_Draw its amplitude spectrum (mean removed, Hann window, a sine of amplitude a
 * gives a line of height a) up to a quarter of the sampling rate over t1..t2 read as hertz.
 * Equal value limits (a zero scale) take the data's own extent; equal time limits draw the grid
 * only; a history that is zero everywhere draws nothing. Chart_Get_Val: row 0 the last value,
 * row 1 the highest spectral line; Chart_Get_Max_mid: the largest mean magnitude of three
 * neighbouring samples (row 0) or lines (row 1); 0.0 for other rows and fields.
 * Pictures as for the graph (default 400 x 150): Chart_Set_Pixels, Chart_Display,
 * Chart_Copy_Image. */
QOR_API int32_t Chart_Init(int32_t window);
QOR_API int32_t Chart_Set_Time_Step(double stepS);
QOR_API int32_t Chart_Size(double t1, double t2, double low, double high);
QOR_API int32_t Chart_Add_Value(double value, int32_t field);
QOR_API double Chart_Get_Val(int32_t field, int32_t row);
QOR_API double Chart_Get_Max_mid(int32_t field, int32_t row);
QOR_API int32_t Chart_Clear(void);
QOR_API int32_t Chart_Grid(void);
QOR_API int32_t Chart_Draw(void);
QOR_API int32_t Chart_Spectr_Draw(void);
QOR_API int32_t Chart_Display(void);
QOR_API int32_t Chart_Remove_Value(void);
QOR_API int32_t Chart_Delete(void);
QOR_API int32_t Chart_Set_Pixels(int32_t width, int32_t height);
QOR_API int32_t Chart_Copy_Image(uint32_t* pixels, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* QOR_SIMLIB_SIMLIB_H */
