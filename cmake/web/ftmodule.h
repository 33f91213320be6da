/* The FreeType modules of the browser build: what the program's two bitmap TrueType faces need, nothing else. */
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
